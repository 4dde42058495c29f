/*
 * Shows the state of a running print in a small borderless window that stays on top, and passes
 * cancel requests to the handler that was set. GInstance holds the one window: InitPrintProgress
 * creates it and lends it to the engine, and FinalizePrintProgress withdraws the loan before
 * deleting it. Texts from the engine arrive through the setters and ShowText, while the cancel
 * button and the closing of the window both end in DoCancel.
 */
#include "framework/designers/pmrPrintProgress.h"
#include "framework/designers/pmrPlace.h"

#include <memory>

namespace {

// Not a static object: the window must not outlive the application's
// windowing at the process's end, so only FinalizePrintProgress frees it.
TpmrPrintProgressForm* GInstance = nullptr;

using pmrPlace::Place;

constexpr Integer FormWidth = 320;
constexpr Integer EditLeft = 12;
constexpr Integer EditWidth = 190;
constexpr Integer RowHeight = 26;

} // namespace

TpmrPrintProgressForm::TpmrPrintProgressForm() {
    SetName("pmrPrintProgressForm");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poMainFormCenter);
    SetCaption("طباعة");
    // 40 + 5 * 26 + 44 = 214: the title area, five edit rows and the button area. A further row
    // must raise the 5 here, in the panel's height and in the button's top.
    SetClientSize(FormWidth, 40 + 5 * RowHeight + 44);

    Place(BackPanel, this, "BackPanel", 0, 0, FormWidth, 40 + 5 * RowHeight + 44);
    BackPanel.SetAlign(alClient);
    BackPanel.SetColor(clWhite);
    BackPanel.SetBevelInner(bvLowered);

    Place(PrintLbl, &BackPanel, "PrintLbl", 2, 2, FormWidth - 4, 26);
    PrintLbl.SetAutoSize(false);
    PrintLbl.SetAlignment(taCenter);
    PrintLbl.SetLayout(tlCenter);
    PrintLbl.SetCaption("طباعة");
    PrintLbl.SetParentFont(false);
    PrintLbl.Font().SetHeight(13);
    PrintLbl.Font().SetStyle(TFontStyles{fsBold});
    PrintLbl.SetColor(tkGraphics::RGB(241, 245, 249));
    PrintLbl.Font().SetColor(tkGraphics::RGB(15, 23, 42));

    PlaceEdit(ReportNameLbl, ReportNameEdit, "ReportName", "اسم التقرير", 36);
    ReportNameEdit.SetColor(clBtnFace);
    PlaceEdit(PrinterNameLbl, PrinterNameEdit, "PrinterName", "الطابعة الحالية", 36 + RowHeight);
    PlaceEdit(PageNumberLbl, PageNumberEdit, "PageNumber", "الصفحة الحالية", 36 + 2 * RowHeight);
    PlaceEdit(CopyNumberLbl, CopyNumberEdit, "CopyNumber", "النسخة الحالية", 36 + 3 * RowHeight);
    PlaceEdit(PrintStatusLbl, PrintStatusEdit, "PrintStatus", "الحالة", 36 + 4 * RowHeight);

    Place(CancelBtn, &BackPanel, "CancelBtn", (FormWidth - 90) / 2, 40 + 5 * RowHeight + 6, 90, 28);
    CancelBtn.SetCaption("إلغاء");
    CancelBtn.OnClick = [this] { DoCancel(); };
}

TpmrPrintProgressForm::~TpmrPrintProgressForm() {
    std::shared_ptr<IPrintProgress>& published = pmrPrinters::PrintProgress();
    // The engine's slot is cleared only if it still points here, so a different progress object
    // published later stays in place.
    if (published.get() == this) published.reset();
    // Keeps PrintProgressForm from returning a dangling pointer when the window is deleted by
    // other means than FinalizePrintProgress.
    if (GInstance == this) GInstance = nullptr;
}

void TpmrPrintProgressForm::PlaceEdit(TLabel& Label, TEdit& Edit, const char* Name, const char* Caption, Integer Top) {
    const std::string name(Name);
    // The label starts at 12 + 190 + 8 = 210 and is 320 - 12 - 190 - 20 = 98 wide, so it ends at
    // 308 and leaves the same margin of 12 as the edit on the other side.
    Place(Label, &BackPanel, (name + "Lbl").c_str(), EditLeft + EditWidth + 8, Top + 3,
          FormWidth - EditLeft - EditWidth - 20, RowHeight - 6);
    Label.SetAutoSize(false);
    Label.SetCaption(Caption);
    Place(Edit, &BackPanel, (name + "Edit").c_str(), EditLeft, Top, EditWidth, RowHeight - 4);
    // The edits only display; disabled, they take no input.
    Edit.SetEnabled(false);
    Edit.SetParentFont(false);
    Edit.Font().SetName("Tahoma");
    Edit.Font().SetHeight(11);
    Edit.Font().SetStyle(TFontStyles{fsBold});
}

void TpmrPrintProgressForm::ShowText(TEdit& Edit, const std::string& Value) {
    Edit.SetText(Value);
    Edit.Repaint();
}

void TpmrPrintProgressForm::DoCancel() {
    if (FOnCancel) FOnCancel(this);
}

void TpmrPrintProgressForm::DoClose(TCloseAction& Action) {
    // Hiding instead of freeing keeps the single instance ready for the next print.
    Action = caHide;
    DoCancel();
}

namespace pmrPrintProgress {

void InitPrintProgress() {
    // Called for every report created on the main thread of a windowed program, so later calls
    // must keep the existing window.
    if (GInstance != nullptr) return;
    GInstance = new TpmrPrintProgressForm();
    // The engine holds the window without owning it: the unit frees it.
    pmrPrinters::PrintProgress() = std::shared_ptr<IPrintProgress>(GInstance, [](IPrintProgress*) {});
}

TpmrPrintProgressForm* PrintProgressForm() {
    return GInstance;
}

void FinalizePrintProgress() {
    // The engine's pointer has an empty deleter, so this reset frees nothing; it has to come
    // before the delete, or the slot would for a moment refer to a window being destroyed.
    pmrPrinters::PrintProgress().reset();
    delete GInstance;
    GInstance = nullptr;
}

} // namespace pmrPrintProgress
