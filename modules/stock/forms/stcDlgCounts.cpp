/*
 * Runs the dialogs for entering a stock count: a header form, a variant of it with a grid of
 * lines, a file import into that grid and a searchable material picker. A count opens through
 * sdcRun, which sets the kind, loads the record or the defaults for a new one, shows the form and
 * writes only after OK. The simple form stores header, sheet and lines in one transaction. Its
 * grid is filled by the picker, reached through a replaceable hook, or by a parser chosen in the
 * import form. InstallCountDialogs hands the two count dialogs to the stock module.
 */
#include "modules/stock/forms/stcDlgCounts.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesBalances.h"
#include "modules/stock/agent/stcClassesCounts.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeManageParsers.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>

using prmLangs::_;

namespace {

// Every dialog here has this width, and the positions of the right-hand buttons are worked out
// from it.
constexpr Integer cSdcWidth = 601;
constexpr vqaDialogPlace::TDialogGrid cSdcGrid{292, 0};
// The simple dialog's grid of lines under the header.
constexpr Integer cSdcGridHeight = 260;

// Throws instead of returning null, so the code below can use the reference without a test of its
// own.
TvqeSession& sdcSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw EprmException("Cannot open the stock count: there is no session");
    return *session;
}

// Keeps the same contract for the stock agent.
TstcAgent& sdcAgent() {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) throw EprmException("Cannot open the stock count: the stock agent is not open");
    return *agent;
}

// Names sheet 0 of a count. The simple dialog uses it for reading and for writing, and it must
// match the number passed to WriteScrItems, or the lines would not be found under the sheet they
// were saved with.
std::shared_ptr<IMiscParams> sdcSheet() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Number")->SetAsInteger(0);
    return params;
}

// Shared run of both count dialogs. The kind must be set before the ID, because SetID loads the
// fields at once and a new count takes its defaults from the kind. Returns false without writing
// unless the dialog closed with OK; an exception from the write reaches the caller.
template <class TForm> bool sdcRun(Integer vMuniment, Int64 vID, bool vDefaults) {
    auto* form = TprmForm::CreateModal<TForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetMuniment(vMuniment);
    form->SetID(vID);
    // Runs after SetID, on fields that already hold the record or the kind's defaults.
    if (vDefaults) form->LoadDefaults(false);
    if (form->ShowModal() != mrOk) return false;
    (void)form->Write();
    return true;
}

} // namespace

// ============================================================================
// The header dialog
// ============================================================================

TEditStcReconcilementForm::TEditStcReconcilementForm() {
    // Below the header come a gap of 8 and a strip of 34, in which Build places the buttons.
    Build("EditStcReconcilementForm", HeaderHeight + 8 + 34);
}

// For descendants, which pass their own name and a greater height to make room for further
// controls between header and buttons.
TEditStcReconcilementForm::TEditStcReconcilementForm(const char* vName, Integer vHeight) {
    Build(vName, vHeight);
}

// Creates the shared header in two columns of six rows; the last two numbers of each Place call
// are column and row. It runs in the base constructor, so a descendant can rely on these controls
// in its own.
void TEditStcReconcilementForm::Build(const char* vName, Integer vHeight) {
    vqeDialogControls::Frame(*this, vName, _(std::string(stcDlgCounts::Caption)), cSdcWidth, vHeight, true);
    SetBiDiMode(bdRightToLeft);
    cSdcGrid.Place(NameEdit, this, "NameEdit", "الاسم", 0, 0);
    cSdcGrid.Place(MunimentEdit, this, "MunimentEdit", "المستند", 1, 0);
    // The kind is fixed by the caller or the stored record and is only displayed.
    MunimentEdit.SetReadOnly(true);
    cSdcGrid.Place(AccEdit, this, "AccEdit", "الحساب", 0, 1);
    cSdcGrid.Place(DealerEdit, this, "DealerEdit", "المندوب", 1, 1);
    cSdcGrid.Place(WarehouseEdit, this, "WarehouseEdit", "المستودع", 0, 2);
    cSdcGrid.Place(BranchEdit, this, "BranchEdit", "الفرع", 1, 2);
    AccEdit.SetLeach(lchChilds);
    WarehouseEdit.SetLeach(lchChilds);
    BranchEdit.SetLeach(lchChilds);
    cSdcGrid.Place(SubAccountEdit, this, "SubAccountEdit", "الثانوي", 0, 3);
    cSdcGrid.Place(DateEdit, this, "DateEdit", "التاريخ", 1, 3);
    cSdcGrid.Place(CurEdit, this, "CurEdit", "العملة", 0, 4);
    cSdcGrid.Place(EquEdit, this, "EquEdit", "التحويل", 1, 4);
    // The currency field knows its rate field, and both are read-only: they show the base currency
    // or what the record holds.
    CurEdit.SetEquEdit(&EquEdit);
    CurEdit.SetReadOnly(true);
    EquEdit.SetReadOnly(true);
    cSdcGrid.Place(DocEdit, this, "DocEdit", "الوثيقة", 0, 5);
    cSdcGrid.Place(NoteEdit, this, "NoteEdit", "ملاحظات", 1, 5);
    scrFullChk.SetName("scrFullChk");
    scrFullChk.SetParent(this);
    // The box spans the full width just under the six rows of 30, at 8 + 180 = 188.
    scrFullChk.SetBounds(8, 8 + 6 * 30, cSdcWidth - 16, 24);
    scrFullChk.SetCaption(_("شامل (سيتم اضافة المواد التي لم يتم جردها باعتبار ان كميتها في المستودع تساوي الصفر)"));
    // The buttons are 26 high and end 8 above the lower edge, whatever height was passed.
    const Integer buttons = vHeight - 8 - 26;
    OKBtn.SetName("OKBtn");
    OKBtn.SetParent(this);
    OKBtn.SetCaption(_("موافق"));
    // With a width of 601 this button runs from 401 to 491 and the cancel button from 503 to 593,
    // which leaves a margin of 8 on the right.
    OKBtn.SetBounds(cSdcWidth - 2 * 96 - 8, buttons, 90, 26);
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(this);
    CancelBtn.SetCaption(_("إلغاء"));
    CancelBtn.SetBounds(cSdcWidth - 96 - 8 + 6, buttons, 90, 26);
    // The modal results close the form, and sdcRun writes only on mrOk. Default and cancel also
    // bind the Enter and Esc keys.
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // A warehouse brings its own branch, over one the user chose.
    WarehouseEdit.OnDataChanged = [this] {
        // This also runs when the warehouse is set from code, so any code that fills both fields
        // must set the branch after the warehouse.
        BranchEdit.SetData(stcClasses::LookupWhrBranch(sdcAgent(), static_cast<Integer>(WarehouseEdit.Data())));
    };
}

TEditStcReconcilementForm::~TEditStcReconcilementForm() {
    // The handler is cleared first because it captures this form and touches another field. The
    // controls are members and die before the base class part does, so they are detached here
    // while both sides still exist.
    BeforeDestruction();
    WarehouseEdit.OnDataChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &NameEdit, &MunimentEdit, &AccEdit, &DealerEdit, &WarehouseEdit, &BranchEdit, &SubAccountEdit, &DateEdit,
             &CurEdit, &EquEdit, &DocEdit, &NoteEdit, &scrFullChk, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

// Puts in today's server date and the base currency, then loads. The loading overrides these for a
// stored count, and they remain when the record is not found.
void TEditStcReconcilementForm::SetID(Int64 vID) {
    FID = vID;
    TvqeSession& session = sdcSession();
    DateEdit.SetAsDate(session.ServerDate());
    if (TAccAgent* accounts = vqaClasses::AccAgent()) {
        CurEdit.SetData(accounts->BaseCur().ID);
        // A rate of 0 stands for a rate that was never set and is taken as 1.
        EquEdit.SetAsDouble(accounts->BaseCur().Equ == 0 ? 1.0 : accounts->BaseCur().Equ);
    }
    DoReadData();
}

// Fills the header along one of two paths: a new count takes its fields from the kind, a stored
// one from its record. Both set FMun, which the validators later ask whether a branch is required.
void TEditStcReconcilementForm::DoReadData() {
    TstcAgent& agent = sdcAgent();
    if (FID == 0) {
        MunimentEdit.SetData(FMuniment);
        // An unknown kind gives null here; the warehouse, account and branch then stay as they
        // are, and date and currency are still set.
        FMun = agent.FindBilMuniment(FMuniment);
        DateEdit.SetAsDate(sdcSession().ServerDate());
        if (FMun != nullptr) {
            WarehouseEdit.SetData(FMun->Warehouse());
            AccEdit.SetData(FMun->Account());
            // The kind's branch, over the warehouse's.
            BranchEdit.SetData(FMun->Branch());
        }
        if (TAccAgent* accounts = vqaClasses::AccAgent()) CurEdit.SetData(accounts->BaseCur().ID);
        // The base currency measured against itself has the rate 1.
        EquEdit.SetAsDouble(1);
        return;
    }
    const TStcReconcilementRec rec = stcClasses::LookupStcReconcilementInfo(agent, FID);
    // ID 0 marks a record that was not found.
    if (rec.ID == 0) return;
    // The stored kind wins over the one given through SetMuniment.
    FMuniment = rec.Muniment;
    MunimentEdit.SetData(rec.Muniment);
    FMun = agent.FindBilMuniment(rec.Muniment);
    DateEdit.SetAsDate(rec.Date);
    NameEdit.SetText(rec.Name);
    // Set before the branch, so the stored branch has the last word over the one the change of
    // warehouse brings in.
    WarehouseEdit.SetData(rec.Warehouse);
    AccEdit.SetData(rec.Account);
    DealerEdit.SetData(rec.AccDealer);
    BranchEdit.SetData(rec.Branch);
    SubAccountEdit.SetData(rec.SubAccount);
    CurEdit.SetData(rec.Cur);
    EquEdit.SetAsDouble(rec.Equ);
    NoteEdit.SetText(rec.Note);
    DocEdit.SetText(rec.Doc);
    scrFullChk.SetChecked(rec.IsFull);
}

// Adds the checks for closing with OK only, so the user can cancel a half-filled form. The first
// argument of each item is the failing condition, true when the field is still empty, and the last
// is the control concerned.
void TEditStcReconcilementForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqrForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(NameEdit.Text().empty(), _("stocks->msgEmptyName"), vkError, &NameEdit);
    TprmValidateItem::Create(AccEdit.Data() == 0, _("stocks->msgEmptyAccount"), vkError, &AccEdit);
    TprmValidateItem::Create(WarehouseEdit.Data() == 0, _("stocks->msgEmptyWarehouse"), vkError, &WarehouseEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("stocks->msgEmptyDate"), vkError, &DateEdit);
    // The branch is required only where the kind works with branches; with no kind found it stays
    // optional.
    TprmValidateItem::Create(FMun != nullptr && FMun->UseBranch() && BranchEdit.Data() == 0, _("يجب تحديد الفرع"),
                             vkError, &BranchEdit);
}

// Saves the fields and keeps the returned ID, so a new count has its number from here on. It opens
// no transaction, which lets each caller decide what is stored together with the header.
Int64 TEditStcReconcilementForm::WriteHeader() {
    FID = stcClasses::WriteReconcilement(
        sdcAgent(), FID, FMuniment, static_cast<Integer>(AccEdit.Data()), static_cast<Integer>(BranchEdit.Data()),
        static_cast<Integer>(SubAccountEdit.Data()), static_cast<Integer>(DealerEdit.Data()),
        static_cast<Integer>(WarehouseEdit.Data()), DateEdit.AsDate(), static_cast<Integer>(CurEdit.Data()),
        EquEdit.AsDouble(), scrFullChk.Checked(), NameEdit.Text(), NoteEdit.Text(), DocEdit.Text());
    return FID;
}

// The plain dialog stores nothing besides the header, so the transaction holds that single step.
Int64 TEditStcReconcilementForm::Write() {
    Int64 id = 0;
    sdcSession().TRExecute([&](TkvcSQLTransaction&) { id = WriteHeader(); });
    return id;
}

// ============================================================================
// The simple dialog
// ============================================================================

TEditStcSimpleReconcilementForm::TEditStcSimpleReconcilementForm()
    : TEditStcReconcilementForm("EditStcSimpleReconcilementForm", HeaderHeight + cSdcGridHeight + 8 + 34) {
    // The grid is created here and not in Build, since only this variant has lines. It takes the
    // space between the header and the buttons.
    FGrid = rtl::New<TSrtmMatGrid>();
    FGrid->SetName("mrcGrid");
    FGrid->SetParent(this);
    FGrid->SetCaption(_("المواد"));
    FGrid->SetShowCaption(true);
    FGrid->SetRows(9999);
    FGrid->SetBounds(8, HeaderHeight, cSdcWidth - 16, cSdcGridHeight - 8);
    const Integer buttons = HeaderHeight + cSdcGridHeight + 8 - 26 + 26;
    SelectMatBtn.SetName("SelectMatBtn");
    SelectMatBtn.SetParent(this);
    SelectMatBtn.SetCaption(_("اختيار مواد"));
    SelectMatBtn.SetBounds(8, buttons - 26 + 8, 110, 26);
    ImportBtn.SetName("ImportBtn");
    ImportBtn.SetParent(this);
    ImportBtn.SetCaption(_("استيراد"));
    ImportBtn.SetBounds(8 + 110 + 6, buttons - 26 + 8, 90, 26);
    SelectMatBtn.OnClick = [this] { SelectMatClick(); };
    ImportBtn.OnClick = [this] { ImportClick(); };
    // Mirroring works on finished positions, so it must follow the last SetBounds of this form,
    // header controls included.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditStcSimpleReconcilementForm::~TEditStcSimpleReconcilementForm() {
    // The grid is detached and released before the base destructor takes the header apart. The
    // click handlers go first, since they capture this form and lead to the grid.
    SelectMatBtn.OnClick = nullptr;
    ImportBtn.OnClick = nullptr;
    SelectMatBtn.SetParent(nullptr);
    ImportBtn.SetParent(nullptr);
    if (FGrid != nullptr) FGrid->SetParent(nullptr);
    FGrid.reset();
}

void TEditStcSimpleReconcilementForm::DoReadData() {
    TEditStcReconcilementForm::DoReadData();
    // A new count has no lines to read, so the grid stays as it was built.
    if (ID() != 0) FGrid->ReadGrid(ID(), sdcSheet());
}

void TEditStcSimpleReconcilementForm::DoInitCloseValidators(Integer vCloseMode) {
    TEditStcReconcilementForm::DoInitCloseValidators(vCloseMode);
    // The checks of the lines join those of the header, so both must pass before OK closes the
    // form.
    if (vCloseMode == mrOk) FGrid->InitPostValidators();
}

Int64 TEditStcSimpleReconcilementForm::Write() {
    Int64 id = 0;
    // Header, sheet and lines share one transaction, so a failure in the lines does not leave a
    // header without them. The order is fixed: the ID returned by the header is the key under
    // which sheet and lines are written.
    sdcSession().TRExecute([&](TkvcSQLTransaction&) {
        id = WriteHeader();
        (void)stcClasses::WriteScrItems(sdcAgent(), id, 0, DateEdit.AsDate(), NameEdit.Text(), NoteEdit.Text());
        // Uses the same sheet number 0 as the call above and as DoReadData.
        FGrid->WriteGrid(id, sdcSheet());
    });
    return id;
}

void TEditStcSimpleReconcilementForm::SelectMatClick() {
    TSrtmDataArr materials;
    const auto& select = stcDlgCounts::SelectMaterials();
    // The hook may be empty, and a cancelled picker returns false; in both cases the grid keeps
    // its lines.
    if (select && select(materials)) FGrid->LoadMaterials(materials);
}

void TEditStcSimpleReconcilementForm::ImportClick() {
    (void)stcDlgCounts::DoSrtmImport(FGrid.get());
}

// ============================================================================
// The import dialog
// ============================================================================

TSrtmImportForm::TSrtmImportForm() {
    vqeDialogControls::Frame(*this, "SrtmImportForm", _(std::string(stcDlgCounts::ImportCaption)), cSdcWidth,
                             8 + 2 * 30 + 8 + 34, true);
    SetBiDiMode(bdRightToLeft);
    cSdcGrid.Place(FileEdit, this, "FileEdit", "الملف", 0, 0, 2);
    cSdcGrid.Place(ParsersEdit, this, "ParsersEdit", "التنسيق", 0, 1, 2);
    // The same parser class number is used for this list, for the management dialog and in
    // ImportSrtmFile. They must change together, or the list would offer layouts the import cannot
    // load.
    ParsersEdit.Classing = 42;
    const Integer top = 8 + 2 * 30 + 8;
    const auto button = [&](TButton& vButton, const char* vName, const char* vCaption, Integer vLeft) {
        vButton.SetName(vName);
        vButton.SetParent(this);
        vButton.SetCaption(_(vCaption));
        vButton.SetBounds(vLeft, top, 90, 26);
    };
    button(ManageParserBtn, "ManageParserBtn", "التنسيقات", 8);
    button(ImportBtn, "ImportBtn", "استيراد", cSdcWidth - 2 * 96 - 8);
    button(CloseBtn, "CloseBtn", "اغلاق", cSdcWidth - 96 - 8 + 6);
    // Only the close button carries a modal result. The import button has none, because
    // ImportClick must be able to fail and leave the form open.
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    ImportBtn.SetDefault(true);
    ImportBtn.OnClick = [this] { ImportClick(); };
    ManageParserBtn.OnClick = [this] { ManageParserClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TSrtmImportForm::~TSrtmImportForm() {
    BeforeDestruction();
    ImportBtn.OnClick = nullptr;
    ManageParserBtn.OnClick = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&FileEdit, &ParsersEdit, &ImportBtn, &CloseBtn, &ManageParserBtn})
        control->SetParent(nullptr);
}

// Keeps a plain pointer to the caller's grid, which must outlive the dialog, and offers the file
// and layout used last.
void TSrtmImportForm::SetInfo(TSrtmMatGrid* vGrid) {
    FGrid = vGrid;
    TvqeSession& session = sdcSession();
    FileEdit.SetText(session.UserOptions().GetAsString("LastImportSrtmFile"));
    ParsersEdit.SetText(session.UserOptions().GetAsString("LastImportSrtmParser"));
}

void TSrtmImportForm::DoClose(TCloseAction& Action) {
    // The choices are remembered on every close, cancelled ones included. The session is tested
    // here instead of going through sdcSession, so closing without one does not throw.
    if (TvqeSession* session = vqeSession()) {
        session->UserOptions().SetAsString("LastImportSrtmFile", FileEdit.Text());
        session->UserOptions().SetAsString("LastImportSrtmParser", ParsersEdit.Text());
    }
    TvqrForm::DoClose(Action);
}

// Imports into the grid given by SetInfo and closes the form only on success.
void TSrtmImportForm::ImportClick() {
    if (FGrid == nullptr) return;
    try {
        stcDlgCounts::ImportSrtmFile(*FGrid, FileEdit.Text(), ParsersEdit.Text());
    } catch (const Exception& error) {
        // The dialog stays open with what was chosen, so the user can mend it.
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        return;
    }
    // Reached only after a complete import, so mrOk tells the caller that the grid was filled.
    SetModalResult(mrOk);
}

void TSrtmImportForm::ManageParserClick() {
    (void)vqeManageParsers::ManageChopParsers(42, false);
}

// ============================================================================
// The material picker
// ============================================================================

TSrtmSelectMaterialsForm::TSrtmSelectMaterialsForm() {
    vqeDialogControls::Frame(*this, "SrtmSelectMaterialsForm", _("جرد المواد"), cSdcWidth, 8 + 30 + 360 + 8 + 34,
                             true);
    SetBiDiMode(bdRightToLeft);
    cSdcGrid.Place(FindEdit, this, "FindEdit", "بحث", 0, 0, 2);
    FGrid = rtl::New<TprmGrid>();
    FGrid->SetName("MatGrid");
    FGrid->SetParent(this);
    FGrid->SetBounds(8, 8 + 30, cSdcWidth - 16, 360);
    CheckedCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(FGrid.get(), "CheckedCol", _("تحديد"), 40, "");
    MatCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(FGrid.get(), "MatCol", _("المادة"), 240, "");
    UntCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(FGrid.get(), "UntCol", _("الوحدة"), 90, "");
    SizeCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(FGrid.get(), "SizeCol", _("الحجم"), 70, "");
    CatCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(FGrid.get(), "CatCol", _("الصنف"), 90, "");
    VarCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(FGrid.get(), "VarCol", _("النوع"), 90, "");
    // Hidden from the user, but needed: it carries the unit size from Reload to Selected.
    SizeCol->SetVisible(false);
    // The tick is left as the only cell the user can change.
    for (TprmCustomColumn* column : std::initializer_list<TprmCustomColumn*>{MatCol, UntCol, SizeCol, CatCol, VarCol})
        column->SetReadOnly(true);
    const Integer top = 8 + 30 + 360 + 8;
    OKBtn.SetName("OKBtn");
    OKBtn.SetParent(this);
    OKBtn.SetCaption(_("موافق"));
    OKBtn.SetBounds(cSdcWidth - 2 * 96 - 8, top, 90, 26);
    CancelBtn.SetName("CancelBtn");
    CancelBtn.SetParent(this);
    CancelBtn.SetCaption(_("إلغاء"));
    CancelBtn.SetBounds(cSdcWidth - 96 - 8 + 6, top, 90, 26);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // Every change of the search text runs the query again.
    FindEdit.OnChange = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TSrtmSelectMaterialsForm::~TSrtmSelectMaterialsForm() {
    BeforeDestruction();
    FindEdit.OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FindEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
    if (FGrid != nullptr) FGrid->SetParent(nullptr);
    FGrid.reset();
}

// Replaces the list with the materials that match the search. All ticks start cleared, so a choice
// made under an earlier search is not kept.
void TSrtmSelectMaterialsForm::Reload() {
    // The query runs before the grid is emptied, so if it throws the old rows are still there.
    const TSrtmDataArr rows = stcDlgCounts::SrtmMaterialRows(sdcAgent(), FindEdit.Text());
    // Brackets the whole refill as one grid update; the scope ends it on return or on an
    // exception.
    const prmGrids::TUpdateScope<TprmGrid> update(*FGrid);
    FGrid->Clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Integer row = static_cast<Integer>(i);
        const TSrtmDataRec& rec = rows[i];
        // A data cell holds two things: the text the user sees and the ID that Selected reads
        // back. GetForceCells is used so that there is a cell to write to in a row that was just
        // cleared.
        const auto data = [row](TprmCustomColumn* vColumn, Int64 vID, const std::string& vText) {
            TprmGridCell* cell = vColumn->GetForceCells(row);
            cell->SetAsString(vText);
            cell->SetAsData64(vID);
        };
        CheckedCol->GetForceCells(row)->SetAsBoolean(false);
        data(MatCol, rec.MatID, rec.MatName);
        data(UntCol, rec.UntID, rec.UntName);
        SizeCol->GetForceCells(row)->SetAsCurrency(rec.UntSize);
        data(CatCol, rec.CatID, rec.CatName);
        data(VarCol, rec.VarID, rec.VarName);
    }
}

// Rebuilds the records from the ticked rows, in list order. It reads what Reload wrote, so a field
// added to one must be added to the other.
TSrtmDataArr TSrtmSelectMaterialsForm::Selected() const {
    TSrtmDataArr result;
    const auto id = [](const TprmCustomColumn* vColumn, Integer vRow) {
        const TprmGridCell* cell = vColumn->GetCells(vRow);
        // GetCells can return null, which counts as ID 0. The narrowing loses nothing, because
        // Reload stored IDs that were Integers to begin with.
        return cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0;
    };
    const auto text = [](const TprmCustomColumn* vColumn, Integer vRow) {
        const TprmGridCell* cell = vColumn->GetCells(vRow);
        return cell != nullptr ? cell->GetAsString() : std::string();
    };
    for (Integer row = 0; row < FGrid->RowCount(); ++row) {
        const TprmGridCell* ticked = CheckedCol->GetCells(row);
        // A missing cell counts as not ticked.
        if (ticked == nullptr || !ticked->GetAsBoolean()) continue;
        TSrtmDataRec rec;
        rec.MatID = id(MatCol, row);
        rec.MatName = text(MatCol, row);
        rec.UntID = id(UntCol, row);
        rec.UntName = text(UntCol, row);
        const TprmGridCell* size = SizeCol->GetCells(row);
        rec.UntSize = size != nullptr ? size->GetAsCurrency() : Currency();
        rec.CatID = id(CatCol, row);
        rec.CatName = text(CatCol, row);
        rec.VarID = id(VarCol, row);
        rec.VarName = text(VarCol, row);
        result.push_back(std::move(rec));
    }
    return result;
}

// ============================================================================
// The entries
// ============================================================================

namespace stcDlgCounts {

// Opens the header-only dialog, without the saved defaults. ID 0 starts a new count.
bool DoEditStcReconcilement(Integer vMuniment, Int64 vID) {
    return sdcRun<TEditStcReconcilementForm>(vMuniment, vID, false);
}

// Opens the variant with lines; unlike the header dialog it also loads defaults.
bool DoEditStcSimpleReconcilement(Integer vMuniment, Int64 vID) {
    return sdcRun<TEditStcSimpleReconcilementForm>(vMuniment, vID, true);
}

// True only when a file was imported. A failed attempt keeps the dialog open, and leaving it then
// gives false.
bool DoSrtmImport(TSrtmMatGrid* vGrid) {
    auto* form = TprmForm::CreateModal<TSrtmImportForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetInfo(vGrid);
    return form->ShowModal() == mrOk;
}

// Reads a file into the grid with the named layout and reports each failure by an exception, which
// the import form turns into a message. Layout, file and parser are all checked before the grid is
// touched, so these refusals leave it unchanged.
void ImportSrtmFile(TSrtmMatGrid& vGrid, const std::string& vFile, const std::string& vParser) {
    if (vParser.empty()) throw EprmException(_("Choose the layout of the file"));
    std::error_code error;
    // The overload with an error code does not throw on a bad path; it returns false, which leads
    // to the same message as a missing file.
    if (vFile.empty() || !std::filesystem::is_regular_file(vFile, error))
        throw EprmException(_("The file to import was not found") + ": " + vFile);
    std::unique_ptr<TprmCustomParser> parser = prmEngines::ParserClasses()->CreateParser(42);
    if (parser == nullptr) throw EprmException("Cannot import the count: no parser of class 42 is registered");
    // A second view of the same object: the unique_ptr keeps ownership, and this pointer serves
    // only to reach SetGrid, which must be called before the processing.
    auto* stock = dynamic_cast<TstcCustomParser*>(parser.get());
    if (stock == nullptr) throw EprmException("Cannot import the count: parser class 42 is no stock parser");
    stock->SetGrid(&vGrid);
    parser->Load(vParser);
    // An unknown layout loads without a single entry, and that is how it is recognised.
    if (parser->Count() == 0) throw EprmException(_("The layout was not found") + ": " + vParser);
    bool read = false;
    {
        // The inner block ends the grid update before the grid is marked as modified.
        const prmGrids::TUpdateScope<TSrtmMatGrid> update(vGrid);
        read = parser->Process(vFile);
    }
    // Set before the result is tested, so lines that did arrive count as a change even when the
    // reading then reports failure.
    vGrid.SetModified(true);
    if (!read) throw EprmException(_("The file to import was not found") + ": " + vFile);
}

// Fills the array with the ticked materials. It is emptied first, so after a cancel it holds
// nothing from an earlier call.
bool DoSrtmSelectMaterials(TSrtmDataArr& vArr) {
    vArr.clear();
    auto* form = TprmForm::CreateModal<TSrtmSelectMaterialsForm>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("ID")->SetAsInteger(0);
    params->GetParam("Number")->SetAsInteger(0);
    form->UpdateParams(params);
    // Fills the list before the form is shown; the search field normally starts out blank, and
    // then every material that is no book is listed.
    form->Reload();
    if (form->ShowModal() != mrOk) return false;
    vArr = form->Selected();
    return true;
}

// Returns the materials whose name contains all the search words, one row for each combination of
// category and variety.
TSrtmDataArr SrtmMaterialRows(TstcAgent& vAgent, const std::string& vSearch) {
    // The search words as one bound text array: they never enter the statement.
    std::string words = "{";
    for (const std::string& word : prmDBSQLHelper::SplitWords(vSearch)) {
        // More than the opening brace means a word is already there, so a comma goes first. The
        // words ab and 5" become {"ab","5\""}, and no words at all give {}.
        if (words.size() > 1) words += ",";
        words += '"';
        for (const char c : word) {
            // Inside a quoted element of a PostgreSQL array, a quote or backslash must be escaped,
            // or it would end or alter the element.
            if (c == '"' || c == '\\') words += '\\';
            words += c;
        }
        words += '"';
    }
    words += "}";
    TSrtmDataArr rows;
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) return rows;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        // The first CTE collects the category and variety pairs found on bill lines, so a material
        // used with two varieties of one category gives two rows. The left joins keep materials
        // found on no bill, as one row with nulls. The last condition rejects a material if some
        // word is missing from its name, ignoring case, so word order does not matter and an empty
        // array rejects none.
        Command.SetSQLText(
            "with \"BtmCTE\" as (select distinct \"BtmElement\", \"BtmVariety\", \"BtmCategory\" from \"BilItems\"),\r\n"
            "\"UntCTE\" as (select \"MtuUnity\" \"UntID\", uu.\"SelmName\" \"UntName\", \"MtuElement\" \"UntElement\", "
            "\"MtuExchange\" \"UntExchange\" from \"MatUnits\" left join \"Units\" uu on uu.\"SelmID\" = \"MtuUnity\" "
            "where \"MtuNumber\" = 0)\r\n"
            "select \"BtmElement\", \"BtmVariety\", \"BtmCategory\", \"UntID\", \"UntName\", \"UntExchange\", "
            "mm.\"ElmID\" \"MatID\", mm.\"ElmName\" \"MatName\", mm.\"ElmCode\" \"MatCode\", cc.\"ElmName\" "
            "\"CatName\", vv.\"SelmName\" \"VarName\"\r\nfrom \"Materials\" mm\r\n"
            "left join \"BtmCTE\" on \"BtmElement\" = mm.\"ElmID\"\r\n"
            "left join \"UntCTE\" on \"UntElement\" = mm.\"ElmID\"\r\n"
            "left join \"Categories\" cc on cc.\"ElmID\" = \"BtmCategory\"\r\n"
            "left join \"Varieties\" vv on vv.\"SelmID\" = \"BtmVariety\"\r\n"
            "where coalesce(mm.\"ElmIsBook\", false) = false and not exists (select 1 from "
            "unnest(cast(?Words as text[])) w where strpos(lower(mm.\"ElmName\"), lower(w)) = 0)\r\n"
            "order by mm.\"ElmName\", mm.\"ElmID\", \"BtmCategory\" nulls first, \"BtmVariety\" nulls first");
        kvFields::WriteAsString(Command.Param("Words"), words);
        // Execute may yield no row at all, so Done is tested before the first read as well as
        // after each Next.
        for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
            const auto text = [&](std::string_view vName) { return kvFields::ReadAsString(Command.Field(vName)); };
            const auto id = [&](std::string_view vName) { return kvFields::ReadAsInteger(Command.Field(vName)); };
            TSrtmDataRec rec;
            rec.MatID = id("MatID");
            // The code is joined to the name for display only; the search looks at the bare name.
            rec.MatName = prmStrings::MergeCode(text("MatCode"), text("MatName"));
            rec.UntID = id("UntID");
            rec.UntName = text("UntName");
            rec.UntSize = kvFields::ReadAsCurrency(Command.Field("UntExchange"));
            rec.CatID = id("BtmCategory");
            rec.CatName = text("CatName");
            rec.VarID = id("BtmVariety");
            rec.VarName = text("VarName");
            rows.push_back(std::move(rec));
        }
    });
    return rows;
}

// The function the simple dialog calls to pick materials. It returns a reference to a static, so
// assigning to it replaces the picker for all later calls; the built-in one is set on the first
// use.
std::function<bool(TSrtmDataArr& Materials)>& SelectMaterials() {
    static std::function<bool(TSrtmDataArr& Materials)> hook = &DoSrtmSelectMaterials;
    return hook;
}

// Must run before the stock module opens a count through its dialog table. The import and the
// picker are not entered there, because they are reached from the simple dialog itself.
void InstallCountDialogs() {
    TstcDialogs& dialogs = stcClasses::Dialogs();
    dialogs.EditStcReconcilement = [](Integer vKind, Int64 vID) { return DoEditStcReconcilement(vKind, vID); };
    dialogs.EditStcSimpleReconcilement = [](Integer vKind, Int64 vID) {
        return DoEditStcSimpleReconcilement(vKind, vID);
    };
}

} // namespace stcDlgCounts
