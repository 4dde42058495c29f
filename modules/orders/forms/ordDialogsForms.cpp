// The order pickers' dialogs.

#include "modules/orders/forms/ordDialogsForms.h"

#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesKinds.h"
#include "modules/orders/forms/ordDBForms.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/forms/stcEnttNew.h"
#include "modules/stock/controls/stcPickKeys.h"
#include "modules/stock/forms/stcSelectSaleMaterials.h"

#include "core/screens/vqeDialogControls.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGridsKeys.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmInterfaces.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <string>
#include <vector>

using prmLangs::_;

namespace {

constexpr Integer cOpkWidth = 831;
constexpr Integer cOpkHeight = 391;
constexpr Integer cOpkTop = 40;

Integer opkParamInteger(const IMiscParams* vParams, std::string_view vName) {
    if (vParams == nullptr) return 0;
    const IParamItem* item = vParams->ItemOfName(vName);
    return item != nullptr && !item->GetIsEmpty() ? item->GetAsInteger() : 0;
}

std::string opkParamText(const IMiscParams* vParams, std::string_view vName) {
    if (vParams == nullptr) return {};
    const IParamItem* item = vParams->ItemOfName(vName);
    return item != nullptr ? item->GetAsString() : std::string();
}

bool opkParamBoolean(const IMiscParams* vParams, std::string_view vName) {
    if (vParams == nullptr) return false;
    const IParamItem* item = vParams->ItemOfName(vName);
    return item != nullptr && !item->GetIsEmpty() && item->GetAsBoolean();
}

} // namespace

// ============================================================================
// The grid and the base
// ============================================================================

void TordPickGrid::DblClick() {
    TprmGrid::DblClick();
    if (OnDblClick) OnDblClick();
}

TordPickForm::TordPickForm() {
    SetCaption(_(std::string(ordDialogs::Caption)));
    SetPosition(poScreenCenter);
    SetClientSize(cOpkWidth, cOpkHeight);
    SetBiDiMode(bdRightToLeft);
    SetKeyPreview(true);
    FGrid = rtl::New<TordPickGrid>();
    TordPickGrid& grid = *FGrid;
    grid.SetName("OrdersGrid");
    grid.SetParent(this);
    grid.SetReadOnly(true);
    grid.SetSolid(true);
    grid.SetRowSelect(true);
    grid.SetTabStop(false);
    grid.OnDblClick = [this] {
        if (FGrid->RowCount() > 0) SetModalResult(mrOk);
    };
    const auto column = [&]<class T>(T*& vColumn, const char* vName, const char* vTitle, Integer vWidth) {
        vColumn = TprmCustomColumn::AutoCreate<T>(&grid, vName, _(vTitle), vWidth, "");
        vColumn->SetReadOnly(true);
    };
    column(IDCol, "IDCol", "#", 96);
    column(MunCol, "MunCol", "Mun", 110);
    column(NameCol, "NameCol", "Name", 120);
    column(DateCol, "DateCol", "Date", 80);
    column(NoteCol, "NoteCol", "Note", 200);
    column(CountCol, "CountCol", "Count", 50);
    column(ElementsCol, "ElementsCol", "Elements", 360);
    PlaceGrid(cOpkTop);
}

TordPickForm::~TordPickForm() {
    BeforeDestruction();
    if (FGrid != nullptr) {
        FGrid->OnDblClick = nullptr;
        FGrid->SetParent(nullptr);
    }
    FGrid.reset();
}

void TordPickForm::PlaceGrid(Integer vTop) {
    FGrid->SetBounds(8, vTop, cOpkWidth - 16, cOpkHeight - vTop - 8);
}

void TordPickForm::Show(const std::vector<ordDialogs::TOrdPickRow>& vRows) {
    TordPickGrid& grid = *FGrid;
    const prmGrids::TUpdateScope update(grid);
    grid.Clear();
    grid.SetActiveRow(-1);
    for (const ordDialogs::TOrdPickRow& row : vRows) {
        grid.ActivateNextRow();
        grid.Columns()->SetActiveTag(row.ID);
        IDCol->SetAsString(std::to_string(row.ID));
        MunCol->SetAsString(row.MunName);
        NameCol->SetAsString(row.AccName);
        DateCol->SetAsDateTime(row.Date);
        NoteCol->SetAsString(row.Note);
        CountCol->SetAsInteger(row.Count);
        ElementsCol->SetAsString(row.Elements);
        DoShowRow(row);
        // No order refers to it yet.
        if (!row.Used) grid.Columns()->SetActiveFontColor(clMaroon);
    }
    if (grid.RowCount() > 0) grid.SetCurRow(0);
}

Int64 TordPickForm::Chosen() const {
    TordPickGrid& grid = *FGrid;
    if (grid.RowCount() == 0 || grid.CurRow() < 0 || grid.CurRow() >= grid.RowCount()) return 0;
    return grid.Columns()->GetRowsTag(grid.CurRow());
}

bool TordPickForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    return stcPickKeys::PickerKeyDown(*this, *FGrid, Key) || TstcForm::PreviewKeyDown(Key, Shift);
}

// ============================================================================
// The quotation picker
// ============================================================================

TSelectOrdQuotationsForm::TSelectOrdQuotationsForm() {
    SetName("SelectOrdQuotationsForm");
    HideUsedQuotationsChk.SetName("HideUsedQuotationsChk");
    HideUsedQuotationsChk.SetParent(this);
    HideUsedQuotationsChk.SetCaption(_("اخفاء العروض المستخدمه"));
    HideUsedQuotationsChk.SetBounds(8, 8, 300, 24);
    HideUsedQuotationsChk.OnClick = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TSelectOrdQuotationsForm::~TSelectOrdQuotationsForm() {
    BeforeDestruction();
    HideUsedQuotationsChk.OnClick = nullptr;
    HideUsedQuotationsChk.SetParent(nullptr);
}

void TSelectOrdQuotationsForm::Load(const std::string& vGuid, Integer vAccount, Integer vWarehouse) {
    FGuid = vGuid;
    FAccount = vAccount;
    FWarehouse = vWarehouse;
    Reload();
}

void TSelectOrdQuotationsForm::Reload() {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return Show({});
    Show(ordDialogs::QuotationRows(*session, FGuid, FAccount, FWarehouse, HideUsedQuotationsChk.GetChecked()));
}

// ============================================================================
// The order picker
// ============================================================================

TordSelectOrdersForm::TordSelectOrdersForm() {
    SetName("ordSelectOrdersForm");
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(155);
    FilterEdit.SetLabelText(_("تصفيه"));
    FilterEdit.SetBounds(8, 8, cOpkWidth - 16, 24);
    FilterEdit.OnChange = [this] { Reload(); };
    const auto column = [&](TprmCurrencyColumn*& vColumn, const char* vName, const char* vTitle) {
        vColumn = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&Grid(), vName, _(vTitle), 80, "");
        vColumn->SetReadOnly(true);
    };
    column(DebitQntCol, "DebitQntCol", "DebitQnt");
    column(CreditQntCol, "CreditQntCol", "CreditQnt");
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TordSelectOrdersForm::~TordSelectOrdersForm() {
    BeforeDestruction();
    FilterEdit.OnChange = nullptr;
    FilterEdit.SetParent(nullptr);
}

void TordSelectOrdersForm::Load(const std::shared_ptr<IMiscParams>& vParams) {
    const IMiscParams* params = vParams.get();
    FFilter = ordDialogs::TOrdPickFilter();
    FFilter.Muniment = opkParamInteger(params, "Muniment");
    FFilter.OrdMuniment = opkParamInteger(params, "OrdMuniment");
    FFilter.Account = opkParamInteger(params, "OrdAccount");
    FFilter.Warehouse = opkParamInteger(params, "OrdWarehouse");
    FFilter.MunGuid = opkParamText(params, "MunGuid");
    FFilter.Delivered = opkParamBoolean(params, "Delivered");
    Reload();
}

void TordSelectOrdersForm::Reload() {
    FFilter.Text = FilterEdit.Text();
    TvqeSession* session = vqeSession();
    if (session == nullptr) return Show({});
    Show(ordDialogs::OrderRows(*session, FFilter));
}

void TordSelectOrdersForm::DoShowRow(const ordDialogs::TOrdPickRow& vRow) {
    DebitQntCol->SetAsCurrency(vRow.DebitQnt);
    CreditQntCol->SetAsCurrency(vRow.CreditQnt);
}

// ============================================================================
// The entries
// ============================================================================

namespace ordDialogs {

Int64 DoSelectQuotation(const std::string& vGuid, Integer vAccount, Integer vWarehouse) {
    TvqeSession* session = vqeSession();
    auto* form = TprmForm::CreateModal<TSelectOrdQuotationsForm>();
    form->LoadDefaults(false);
    const bool hide = session != nullptr && session->UserOptions().GetAsBoolean(HideUsedOption);
    form->HideUsedQuotationsChk.SetChecked(hide);
    form->Load(vGuid, vAccount, vWarehouse);
    const bool chosen = form->ShowModal() == mrOk;
    const Int64 id = chosen ? form->Chosen() : 0;
    // Kept whatever the answer.
    if (session != nullptr)
        session->UserOptions().SetAsBoolean(HideUsedOption, form->HideUsedQuotationsChk.GetChecked());
    return id;
}

Int64 DoSelectOrder(const std::shared_ptr<IMiscParams>& vParams) {
    auto* form = TprmForm::CreateModal<TordSelectOrdersForm>();
    form->LoadDefaults(false);
    form->Load(vParams);
    return form->ShowModal() == mrOk ? form->Chosen() : 0;
}

Int64 DoSelectOrder(Integer vMuniment) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Muniment")->SetAsInteger(vMuniment);
    return DoSelectOrder(params);
}

bool DoEditOrdDescriptors(Int64 vID, const std::string& vSeed, TCustomOrderMuniment* vKind) {
    if (vID == 0 || vKind == nullptr || vKind->BilDscGroup() == 0) return false;
    auto* form = TprmForm::CreateModal<TEditOrdDescriptorsForm>();
    form->Init(vID, vSeed, vKind->BilDscGroup());
    if (form->ShowModal() != mrOk) return false;
    form->Save();
    return true;
}

bool DoEditOrdDescriptors(Int64 vID, const std::string& vSeed, Integer vKind) {
    TstcAgent* agent = stcClasses::stcAgent();
    if (vID == 0 || vKind == 0 || agent == nullptr) return false;
    return DoEditOrdDescriptors(vID, vSeed, dynamic_cast<TCustomOrderMuniment*>(agent->FindBilMuniment(vKind)));
}

bool DoEditOrdDescriptors(Int64 vID, const std::string& vSeed) {
    TordAgent* agent = ordClasses::ordAgent();
    if (vID == 0 || agent == nullptr) return false;
    return DoEditOrdDescriptors(vID, vSeed, agent->LookupOrderMuniment(vID));
}

bool DoShowOrdAudits(Int64 vID) {
    auto* form = TprmForm::CreateModal<TordAuditsForm>();
    form->Init(vID);
    return form->ShowModal() == mrOk;
}

void InstallPickerDialogs() {
    ordDBForms::TFormDialogs& dialogs = ordDBForms::Dialogs();
    dialogs.EditOrdDescriptors = [](Int64 ID, const std::string& SeedName, Integer Kind) {
        return DoEditOrdDescriptors(ID, SeedName, Kind);
    };
    dialogs.ShowOrdAudits = [](Int64 ID) { return DoShowOrdAudits(ID); };
    dialogs.SelectQuotation = [](const std::string& Guid, Integer Account, Integer Warehouse) {
        return DoSelectQuotation(Guid, Account, Warehouse);
    };
    dialogs.SelectOrder = [](Integer Muniment) { return DoSelectOrder(Muniment); };
    // The stock screens' pickers on the order's lines and plan.
    dialogs.SelectSaleMaterials = [](TstcBaseGrid& Grid) {
        return stcSelectSaleMaterials::DoSelectSaleMaterials(&Grid);
    };
    dialogs.NewEntt = [](const TEntitlementsRec& Data) { return ::DoNewEntt(Data); };
}

} // namespace ordDialogs

// ============================================================================
// TEditOrdDescriptorsForm
// ============================================================================

TEditOrdDescriptorsForm::TEditOrdDescriptorsForm() : FGrid(rtl::New<TordDescriptorsGrid>()) {
    vqeDialogControls::Frame(*this, "EditOrdDescriptorsForm", _("واصفات الفواتير"), 632, 371, false);
    FGrid->SetName("OrdDescriptorsGrid");
    FGrid->SetParent(this);
    FGrid->SetAlign(alClient);
    FGrid->SetHint(_("الواصفات"));
}

TEditOrdDescriptorsForm::~TEditOrdDescriptorsForm() {
    BeforeDestruction();
    FGrid->SetParent(nullptr);
}

std::shared_ptr<IMiscParams> TEditOrdDescriptorsForm::GridParams() const {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DscGroup", TValue::From(FDscGroup));
    return params;
}

void TEditOrdDescriptorsForm::Init(Int64 vID, const std::string& vSeed, Integer vDscGroup) {
    LoadDefaults(false);
    FID = vID;
    FDscGroup = vDscGroup;
    TvqeSession* session = vqeSession();
    FCanEdit = session != nullptr && session->IsAllow(vSeed, "EditOrdDescriptors");
    FCanCancel = session != nullptr && session->IsAllow(vSeed, "CancelOrdDescriptors");
    if (TprmButton* ok = OKBtn()) ok->SetEnabled(FCanEdit);
    FGrid->ReadGrid(vID, GridParams());
    FGrid->SetCurCol(1); // the value column
    // A plain OK writes what was read.
    FGrid->SetModified(true);
}

void TEditOrdDescriptorsForm::Save() {
    if (!FCanEdit) return;
    FGrid->SetModified(true);
    FGrid->WriteGrid(FID, GridParams());
}

void TEditOrdDescriptorsForm::DoInitCloseValidators(Integer vCloseMode) {
    TstcForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode == mrOk) return FGrid->InitPostValidators();
    // Without the right to cancel, a required descriptor keeps the user here.
    TprmValidateItem::Create(!FCanCancel && FGrid->HasDscNotEmpty(), _(std::string(ordDialogs::MsgErrDscEmpty)),
                             vkError, FGrid.get());
}

// ============================================================================
// TordAuditsForm
// ============================================================================

TordAuditsForm::TordAuditsForm() : FGrid(rtl::New<TordAuditsGrid>()) {
    vqeDialogControls::Frame(*this, "OrdAuditsForm", _("العمليات"), 885, 206, true);
    FGrid->SetName("OrdAuditsGrid");
    FGrid->SetParent(this);
    FGrid->SetAlign(alClient);
    FGrid->SetHint(_("سجل العمليات"));
    FGrid->SetReadOnly(true);
    FGrid->SetRowSelect(true);
}

TordAuditsForm::~TordAuditsForm() {
    BeforeDestruction();
    FGrid->SetParent(nullptr);
}

void TordAuditsForm::Init(Int64 vID) {
    LoadDefaults(false);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("ID", TValue::From(vID));
    FGrid->ReadData(params);
    FitToWidth();
}
