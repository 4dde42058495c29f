/*
 * Shows a modal list of a report's stored designs and hands the picked one back through Name.
 * SelectReport fills the list itself and leaves the management buttons hidden, while ManageReports
 * attaches the report, which shows them and loads the list through ReloadReports. Both preselect
 * the incoming name, run the dialog through RunDialog and read the list as soon as it returns,
 * before the form frees itself. Adding a name changes just the list; copying and deleting go
 * through the report's profiler. A static object at the end installs the chooser in pmrViewers at
 * start-up.
 */
#include "framework/reports/pmrManageReports.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsFiles.h"

namespace {

constexpr Word VkReturn = 0x0D;
constexpr Word VkEscape = 0x1B;

// The name has to be set before Loaded, which picks the icon by it, so Loaded stays the last call.
void PlaceButton(TprmImageButton& Button, TWinControl* Parent, const char* Name, const char* Caption, Integer Top,
                 Integer TabOrder) {
    Button.SetParent(Parent);
    Button.SetName(Name);
    Button.SetCaption(Caption);
    Button.SetBounds(295, Top, 100, 28);
    Button.SetTabOrder(TabOrder);
    // The application's icon named after the button.
    Button.Loaded();
}

} // namespace

void TpmrReportsListBox::DblClick() {
    TprmListBox::DblClick();
    // The handler may be unset, and calling an empty std::function would throw.
    if (OnDblClick) OnDblClick();
}

TpmrManageReportsForm::TpmrManageReportsForm()
    : FReportsList(rtl::New<TpmrReportsListBox>()), ReportsList(*FReportsList) {
    SetName("pmrManageReportsForm");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetCaption("اختيار تقرير");
    Font().SetName("Tahoma");
    SetClientSize(400, 368);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);

    ReportsList.SetParent(this);
    ReportsList.SetName("ReportsList");
    ReportsList.SetBounds(2, 2, 292, 363);
    ReportsList.SetAnchors({akLeft, akTop, akRight, akBottom});
    ReportsList.SetItemHeight(28);
    ReportsList.SetCaption("التقارير");
    ReportsList.SetShowCaption(true);
    ReportsList.SetTabOrder(0);
    ReportsList.OnDblClick = [this] { SetModalResult(mrOk); };

    // The tops step by 31 for buttons 28 high, which leaves a gap of 3 within each of the two
    // groups.
    PlaceButton(NewBtn, this, "NewBtn", "جديد", 2, 1);
    PlaceButton(CopyBtn, this, "CopyBtn", "نسخ", 33, 2);
    PlaceButton(DeleteBtn, this, "DeleteBtn", "حذف", 64, 3);
    PlaceButton(OKBtn, this, "OKBtn", "موافق", 306, 4);
    PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", 337, 5);
    NewBtn.OnClick = [this] { MnuNewClick(); };
    CopyBtn.OnClick = [this] { MnuCopyClick(); };
    DeleteBtn.OnClick = [this] { MnuDeleteClick(); };
    OKBtn.SetDefault(true);
    OKBtn.SetModalResult(mrOk);
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(mrCancel);
    // The management buttons show once a report is attached.
    for (TprmImageButton* button : {&NewBtn, &CopyBtn, &DeleteBtn})
        button->SetVisible(false);
    for (TControl* control :
         std::initializer_list<TControl*>{&ReportsList, &NewBtn, &CopyBtn, &DeleteBtn, &OKBtn, &CancelBtn})
        control->SetBiDiMode(bdRightToLeft);
}

void TpmrManageReportsForm::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VkReturn) {
        SetModalResult(mrOk);
        // The key is zeroed once handled, so the inherited KeyDown below still runs but sees no
        // key to act on.
        Key = 0;
    } else if (Key == VkEscape) {
        SetModalResult(mrCancel);
        Key = 0;
    }
    TpmrForm::KeyDown(Key, Shift);
}

// With nullptr the buttons hide again, but ReloadReports returns at once and the items listed
// before stay.
void TpmrManageReportsForm::SetReport(TpmrCustomReport* Value) {
    FReport = Value;
    for (TprmImageButton* button : {&NewBtn, &CopyBtn, &DeleteBtn})
        button->SetVisible(FReport != nullptr);
    ReloadReports();
}

void TpmrManageReportsForm::AddEntry(const std::string& Entry) {
    ReportsList.Items()->Add(prmUtils::ExtractFilePureName(Entry), Entry);
}

void TpmrManageReportsForm::FillEntries(const TStrings& Entries) {
    ReportsList.Items()->Clear();
    for (int32_t i = 0; i < Entries.Count(); ++i)
        AddEntry(Entries.Strings(i));
    // -1 clears the selection of an empty list, where index 0 would name no item.
    ReportsList.SetItemIndex(ReportsList.Count() > 0 ? 0 : -1);
}

void TpmrManageReportsForm::ReloadReports() {
    if (FReport == nullptr) return;
    std::unique_ptr<TStringList> entries = pmrClasses::EnumReports(FReport);
    // No list from the profiler is treated as an empty one, so that FillEntries still clears the
    // items shown before.
    if (entries == nullptr) entries = std::make_unique<TStringList>();
    FillEntries(*entries);
}

bool TpmrManageReportsForm::SelectName(const std::string& Name) {
    const Integer index = ReportsList.Items()->IndexOfName(Name);
    // An unknown name leaves the selection alone, so after FillEntries the first item stays
    // selected.
    if (index < 0) return false;
    ReportsList.SetItemIndex(index);
    return true;
}

// With "Sales" selected and "Sales1" already listed, n = 1 is taken and "Sales2" is returned. The
// list is finite, so the loop ends at the first free number.
std::string TpmrManageReportsForm::NewReportName() const {
    const std::string base = ReportsList.SelectedText();
    for (Integer n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (ReportsList.Items()->IndexOfText(candidate) < 0) return candidate;
    }
}

// Puts the text in the list and nothing more. A later ReloadReports rebuilds the list from the
// profiler's entries, so a name the profiler does not list is gone after it.
void TpmrManageReportsForm::AppendAndSelect(const std::string& Text) {
    ReportsList.Items()->Add(Text);
    ReportsList.SetItemIndex(ReportsList.Count() - 1);
}

void TpmrManageReportsForm::MnuNewClick() {
    if (FReport == nullptr) return;
    std::string name = NewReportName();
    // MsgInput edits the suggested name in place; a cancelled or emptied input leaves the list as
    // it was.
    if (prmEngines::MsgInput(name, "reports->msgEnterNewName") && !name.empty()) AppendAndSelect(name);
}

void TpmrManageReportsForm::MnuCopyClick() {
    TprmListItem* selected = ReportsList.Selected();
    if (FReport == nullptr || selected == nullptr) return;
    // The entry is copied out of the item before the input dialog runs, so the copy below does not
    // depend on the item any more.
    const std::string entry = selected->Name();
    std::string name = NewReportName();
    if (!prmEngines::MsgInput(name, "reports->msgEnterNewName") || name.empty()) return;
    FReport->Profiler()->CopyReport(entry, name);
    AppendAndSelect(name);
}

void TpmrManageReportsForm::MnuDeleteClick() {
    TprmListItem* selected = ReportsList.Selected();
    if (FReport == nullptr || selected == nullptr) return;
    if (!prmEngines::MsgYes("reports->msgDeleteSelectedReport")) return;
    // The entry as the profiler listed it, as a copy takes it.
    FReport->Profiler()->DeleteReport(selected->Name());
    // Reloading clears the items, so the selected pointer must not be used after this; the
    // selection returns to the first design.
    ReloadReports();
}

// --- entry points ------------------------------------------------------------------------------

namespace pmrManageReports {

// Returned by reference so that a caller can assign the hook. It starts empty, and RunDialog then
// shows the form itself.
TShowDialog& ShowDialogHook() {
    static TShowDialog hook;
    return hook;
}

namespace {

// The dialog frees itself once closed; the caller reads it before that.
Integer RunDialog(TpmrManageReportsForm* Form) {
    const TShowDialog& hook = ShowDialogHook();
    return hook ? hook(Form) : Form->ShowModal();
}

} // namespace

bool SelectReport(const TpmrReportClass& ReportClass, std::string& Name, bool Always) {
    std::unique_ptr<TpmrCustomReport> report = ReportClass(prmClasses::MakeParams());
    return SelectReport(report.get(), Name, Always);
}

bool SelectReport(TpmrCustomReport* Report, std::string& Name, bool Always) {
    std::unique_ptr<TStringList> entries = pmrClasses::EnumReports(Report);
    bool chosen = false;
    if (entries != nullptr && (entries->Count() > 0 || Always)) {
        // A single design is taken without a dialog unless Always is set; with Always the dialog
        // opens even for an empty list.
        if (entries->Count() == 1 && !Always) {
            Name = entries->Strings(0);
            return true;
        }
        auto* form = TprmForm::CreateModal<TpmrManageReportsForm>();
        form->FillEntries(*entries);
        form->SelectName(Name);
        chosen = RunDialog(form) == mrOk;
        if (chosen) Name = form->ReportsList.SelectedName();
    }
    if (!chosen) Name.clear();
    return chosen;
}

bool ManageReports(TpmrCustomReport* Report, std::string& Name) {
    if (pmrClasses::CountReports(Report) == 0) {
        Name.clear();
        return true;
    }
    auto* form = TprmForm::CreateModal<TpmrManageReportsForm>();
    form->SetReport(Report);
    form->SelectName(Name);
    const bool confirmed = RunDialog(form) == mrOk;
    // A cancelled dialog leaves Name as the caller passed it, whereas SelectReport empties it.
    if (confirmed) Name = form->ReportsList.SelectedText();
    return confirmed;
}

namespace {

// Its constructor runs during static initialisation, so the hook is in place without any call,
// provided this unit is linked into the program.
const struct TSelectorRegistrar {
    TSelectorRegistrar() {
        // Viewing picks a design; designing may also add, copy and delete them.
        pmrViewers::SelectReportHook() = [](TpmrCustomReport* Report, std::string& Name, bool Manage) {
            if (Manage) return ManageReports(Report, Name);
            // No design is stored: there is nothing to choose, and the report
            // is viewed with its default design rather than not at all.
            if (pmrClasses::CountReports(Report) == 0) {
                Name.clear();
                return true;
            }
            return SelectReport(Report, Name, false);
        };
    }
} SelectorRegistrar;

} // namespace

} // namespace pmrManageReports
