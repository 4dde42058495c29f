/*
 * Feeds report rows to a label painter as records, and runs the window in which that label is laid
 * out. The supplier builds its fields once from the report's design cells; Loop then moves through
 * the rows and points each field at a cell of the current row group. The window hands such a
 * supplier to its painter in Init, and SaveInfo copies the painter's text back into the caller's
 * settings. Window and report are tied by a link object registered among the report's browsers, so
 * either may go first. Detach undoes that tie, and Init, closing, the report's end and the
 * destructor all go through it.
 */
#include "framework/designers/BarcodeDesigner.h"

#include "framework/designers/BarcodeDesignerOptions.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkGraphics.h"

#include <exception>
#include <filesystem>
#include <utility>

// Without a report the file name stays empty and there are no fields, so both stream methods
// return nullptr and RowCount is 0.
TpmrReportSupplier::TpmrReportSupplier(TpmrCustomReport* AReport) : FReport(AReport) {
    if (FReport == nullptr) return;
    std::error_code error;
    FFileName = std::filesystem::absolute("barcode.barcode", error).string();
    // The error_code overload reports failure without throwing; the bare name is then used,
    // relative to the working folder.
    if (error) FFileName = "barcode.barcode";
    const std::unique_ptr<TkvrDesignCellList> cells = FReport->Sections()->EnumCells();
    for (Int64 i = 0; i < cells->Count(); ++i)
        AddField(std::make_unique<TpmrCellField>(this, cells->Items(i)));
}

std::unique_ptr<TStream> TpmrReportSupplier::CreateReadStream() {
    if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName)) return nullptr;
    prmClasses::LogWriteln("barcode labels: the design is read from " + FFileName);
    return std::make_unique<TFileStream>(FFileName, fmOpenRead);
}

// Replaces a design file that is already there; when there is none it returns nullptr and creates
// nothing.
std::unique_ptr<TStream> TpmrReportSupplier::CreateWriteStream() {
    if (FFileName.empty() || !std::filesystem::is_regular_file(FFileName)) return nullptr;
    prmClasses::LogWriteln("barcode labels: the design is written to " + FFileName);
    return std::make_unique<TFileStream>(FFileName, fmCreate);
}

Integer TpmrReportSupplier::RowCount() const { return FReport != nullptr ? FReport->Items()->Count() : 0; }

void TpmrReportSupplier::Prepare(TObject* Sender) {
    TDataSupplier::Prepare(Sender);
    FPos = 0;
}

// Each call after the first moves on by FStep rows. With 5 rows and a step of 2, FPos takes 0, 2
// and 4, then 6 gives acmEof. An empty report ends on the first call, since 0 >= 0. At the end the
// fields are not reassigned and keep the cells of the last group.
void TpmrReportSupplier::Loop(TObject* /*Sender*/, TAcceptedMode& AcceptMode, TLoopState LoopState) {
    AcceptMode = TAcceptedMode::acmAccept;
    FPos = LoopState == lpFirst ? 0 : FPos + FStep;
    if (FPos >= RowCount())
        AcceptMode = TAcceptedMode::acmEof;
    else
        AssignNodes();
}

bool TpmrReportSupplier::Eof(TObject* /*Sender*/) { return FPos >= RowCount(); }

// Gives each field the first matching cell among the FStep rows from FPos: with FPos 4 and a step
// of 2, row 4 is searched, then row 5. The search ends early at an entry that is not a TpmrRow.
void TpmrReportSupplier::AssignNodes() {
    for (Integer i = 0; i < Fields().Count(); ++i) {
        auto* field = dynamic_cast<TpmrCellField*>(Fields().Items(i));
        if (field == nullptr) continue;
        // Cleared first, so a field with no cell in this group falls back to its base value
        // instead of repeating the previous record's.
        field->SetNode(nullptr);
        for (Integer row = FPos; row < FPos + FStep; ++row) {
            const auto* found = dynamic_cast<const TpmrRow*>(FReport->Rows(row));
            if (found == nullptr) break;
            if (TkvrCell* cell = found->FindCell(field->Layout())) {
                field->SetNode(cell);
                break;
            }
        }
    }
}

TpmrCellField::TpmrCellField(TDataSupplier* ASupplier, TkvrDesignCell* ALayout)
    : TSupplierField(ASupplier), FLayout(ALayout) {
    SetName(ALayout->Name() + "_" + std::to_string(ALayout->Index()));
    SetCaption(ALayout->DisplayText());
}

// The getters read the cell that AssignNodes set; while there is none, the base class answers.
bool TpmrCellField::GetAsBoolean() const { return FNode ? FNode->GetAsBoolean() : TSupplierField::GetAsBoolean(); }
Integer TpmrCellField::GetAsInteger() const { return FNode ? FNode->GetAsInteger() : TSupplierField::GetAsInteger(); }
std::string TpmrCellField::GetAsString() const {
    return FNode ? FNode->GetAsString() : TSupplierField::GetAsString();
}
std::string TpmrCellField::GetText() const { return FNode ? FNode->DisplayText() : TSupplierField::GetText(); }

// --- the designer window ------------------------------------------------------------------------

namespace {

constexpr Integer DesignDPI = 360;

// Runs a button's command; a failure is shown and the window stays as it is.
void RunCommand(const std::function<void()>& Command) {
    try {
        // Only exceptions derived from std::exception are handled here; others pass on to the
        // caller.
        Command();
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("barcode designer: ") + E.what());
        prmClasses::MsgBox()->MsgError(E.what());
    }
}

} // namespace

namespace BarcodeDesigner {

// A zoom of 50 gives 180, 125 gives 450, and 0 gives 360.
Integer ZoomDPI(Integer Zoom) { return tkGraphics::MulDiv(DesignDPI, Zoom > 0 ? Zoom : 100, 100); }

bool BarcodeDesignReport(TpmrCustomReport* Report, TStickersInfo& Info) {
    if (Report == nullptr) return false;
    auto* form = TprmForm::CreateAs<TBarcodeDesigningForm>();
    // A design that cannot be read takes the window with it.
    struct TFreeUnlessShown {
        TCustomForm* Form;
        ~TFreeUnlessShown() {
            if (Form != nullptr && Application() != nullptr) Application()->FreeForm(Form);
        }
    } pending{form};
    // If Init throws, pending frees the form while the stack unwinds. Clearing pending.Form
    // afterwards hands the form over to its own closing, so the guard must be released before the
    // function returns.
    form->Init(&Info, Report);
    pending.Form = nullptr;
    form->ShowNormal();
    return true;
}

} // namespace BarcodeDesigner

void TBarcodeDesignerLink::SetReport(TpmrCustomReport* Report) {
    if (Report == nullptr && FForm != nullptr) FForm->ReportGone();
}

// Designer is a reference into FDesigner, which is declared first and therefore already exists
// when the reference is bound.
TBarcodeDesigningForm::TBarcodeDesigningForm()
    : FDesigner(rtl::New<TStickersDesigner>()), Designer(*FDesigner) {
    SetName("BarcodeDesigningForm");
    SetCaption("مصمم الباركود");
    SetBiDiMode(bdRightToLeft);
    SetPosition(poMainFormCenter);
    Font().SetName("Tahoma");
    SetClientSize(820, 580);

    ButtonsPanel.SetName("ButtonsPanel");
    ButtonsPanel.SetParent(this);
    ButtonsPanel.SetBevelOuter(bvNone);
    ButtonsPanel.SetBounds(0, 536, 820, 44);
    ButtonsPanel.SetAlign(alBottom);
    const std::pair<TButton*, const char*> buttons[] = {
        {&CloseBtn, "CloseBtn"}, {&SaveBtn, "SaveBtn"}, {&OptionsBtn, "OptionsBtn"}};
    for (const auto& [button, name] : buttons) {
        button->SetParent(&ButtonsPanel);
        button->SetName(name);
    }
    CloseBtn.SetCaption("إغلاق");
    CloseBtn.OnClick = [this] { Close(); };
    SaveBtn.SetCaption("حفظ");
    SaveBtn.OnClick = [this] { RunCommand([this] { SaveInfo(); }); };
    OptionsBtn.SetCaption("خيارات");
    OptionsBtn.OnClick = [this] { RunCommand([this] { EditOptions(); }); };

    Designer.SetName("Designer");
    Designer.SetParent(this);
    Designer.SetAlign(alClient);
    ArrangeButtons();
}

TBarcodeDesigningForm::~TBarcodeDesigningForm() { Detach(); }

// Places the buttons from the leading edge in reading order, at offsets 10, 110 and 210. In a
// right-to-left panel 820 wide their left edges become 720, 620 and 520. The anchors follow the
// same side, so a resize keeps the distance to that edge.
void TBarcodeDesigningForm::ArrangeButtons() {
    const bool rtl = UseRightToLeftAlignment();
    const Integer width = ButtonsPanel.ClientWidth();
    constexpr Integer ButtonWidth = 90, Gap = 10;
    Integer index = 0;
    for (TButton* button : {&CloseBtn, &SaveBtn, &OptionsBtn}) {
        const Integer offset = Gap + index++ * (ButtonWidth + Gap);
        button->SetBiDiMode(BiDiMode());
        button->SetBounds(rtl ? width - offset - ButtonWidth : offset, 8, ButtonWidth, 28);
        button->SetAnchors(rtl ? TAnchors{akTop, akRight} : TAnchors{akTop, akLeft});
    }
}

void TBarcodeDesigningForm::BiDiModeChanged() {
    TpmrForm::BiDiModeChanged();
    ButtonsPanel.SetBiDiMode(BiDiMode());
    Designer.SetBiDiMode(BiDiMode());
    ArrangeButtons();
}

void TBarcodeDesigningForm::Init(TStickersInfo* AInfo, TpmrCustomReport* AReport) {
    // Leaves any earlier report first. Detach clears FInfo and FReport, so the new values must be
    // assigned after it.
    Detach();
    FInfo = AInfo;
    FReport = AReport;
    if (FReport != nullptr) {
        FLink = std::make_shared<TBarcodeDesignerLink>(this);
        FReport->Browsers()->Add(FLink);
    }
    auto supplier = std::make_unique<TpmrReportSupplier>(FReport);
    // The raw pointer is taken before the move below, which gives ownership to the painter.
    FSupplier = supplier.get();
    TStickersPainter& painter = Designer.Painter();
    // The painter works on its own copy of the settings; edits reach the caller's only through
    // SaveInfo.
    if (FInfo != nullptr) painter.Info = *FInfo;
    // Loads the label file of the working folder when there is one.
    (void)painter.SetSupplier(std::move(supplier));
    painter.SetPageDPI(BarcodeDesigner::ZoomDPI(painter.Zoom()));
    if (FInfo != nullptr && !FInfo->ItemsData.empty()) {
        // The text leaves a resolution of 360 out: its items are read at the
        // resolution they were written at, then scaled to the zoom's.
        painter.SetPageDPI(DesignDPI);
        // The items go away with the old design; so must their selection.
        Designer.ClearSelection();
        painter.SetAsString(FInfo->ItemsData);
        painter.SetPageDPI(BarcodeDesigner::ZoomDPI(painter.Zoom()));
        painter.Fixup();
    }
    Designer.SetMouseTrace(painter.MouseTrace());
    SaveBtn.SetEnabled(FInfo != nullptr);
    Designer.UpdateScrollBars();
    Designer.Invalidate();
}

void TBarcodeDesigningForm::SaveInfo() {
    // Detach clears FInfo, so a save after the report has gone writes nothing.
    if (FInfo == nullptr) return;
    FInfo->ItemsData = Designer.Painter().GetAsString();
}

void TBarcodeDesigningForm::EditOptions() {
    TStickersPainter& painter = Designer.Painter();
    if (!BarcodeDesignerOptions::EditPainterOptions(painter)) return;
    // The dialog may have changed the zoom, so the resolution is worked out again before the
    // scroll bars are updated.
    painter.SetPageDPI(BarcodeDesigner::ZoomDPI(painter.Zoom()));
    Designer.UpdateScrollBars();
    Designer.Invalidate();
}

void TBarcodeDesigningForm::DoClose(TCloseAction& Action) {
    TpmrForm::DoClose(Action);
    // The base class settles the action first; unless the form is to be freed, nothing is asked
    // and the report stays attached.
    if (Action != caFree) return;
    // Saving has to come before Detach, which clears FInfo and takes the supplier from the
    // painter.
    if (FInfo != nullptr && prmEngines::MsgYes("prim->msgSaveConfirm")) SaveInfo();
    Detach();
}

// May run more than once, for example on closing and again in the destructor: the second time the
// pointers are null and the report is not touched.
void TBarcodeDesigningForm::Detach() {
    // The items let go of the supplier's fields before it is freed.
    const std::unique_ptr<TDataSupplier> supplier = Designer.Painter().SetSupplier(nullptr);
    FSupplier = nullptr;
    FInfo = nullptr;
    // Cut before the browser is removed: should the report be freed by that call and notify the
    // link, SetReport finds no form and does not re-enter ReportGone.
    if (FLink != nullptr) FLink->FForm = nullptr;
    // May free the report when the window was its last browser.
    if (TpmrCustomReport* report = std::exchange(FReport, nullptr); report != nullptr && FLink != nullptr)
        report->RemoveBrowser(FLink.get());
    // Released last, because RemoveBrowser is given this pointer and the link must outlive the
    // call.
    FLink.reset();
}

void TBarcodeDesigningForm::ReportGone() {
    // The report's browsers are being freed with it: leaving them now would
    // change the list that is being walked.
    FReport = nullptr;
    // With FReport already null, Detach skips RemoveBrowser but still drops the supplier, the
    // settings and the link.
    Detach();
    SaveBtn.SetEnabled(false);
    Designer.Invalidate();
}

namespace {

// The constructor of the static object below registers the supplier class during static
// initialization, with no explicit call needed.
struct TBarcodeDesignerRegistrar {
    TBarcodeDesignerRegistrar() { stkClasses::RegisterSuppliers<TpmrReportSupplier>(); }
} BarcodeDesignerRegistrar;

} // namespace
