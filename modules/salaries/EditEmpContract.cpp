#include "modules/salaries/EditEmpContract.h"

#include "modules/salaries/salClasses.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <exception>
#include <initializer_list>

namespace {

constexpr Integer cEcfWidth = 609;
constexpr Integer cEcfHeight = 288;
constexpr Integer cEcfLabel = 90;
constexpr Integer cEcfColumn = 290;
constexpr Integer cEcfRow = 28;
constexpr Integer cEcfGridTop = 8 + 4 * cEcfRow + 4;
constexpr Integer cEcfButtonsTop = cEcfHeight - 34;
constexpr Word cEcfF9 = 120;

template <class TControl>
void EcfPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
              Integer vRow) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    vControl.SetLabelStyle(elsLabel);
    vControl.SetLabelWidth(cEcfLabel);
    vControl.SetLabelText(vLabel);
    vControl.SetBounds(8 + vColumn * (cEcfColumn + 12), 8 + vRow * cEcfRow, cEcfColumn, 24);
}

// The dialog filled from the contract of vID in vMode; nullptr (nothing
// shown) for 0 or a contract that does not exist.
TEditEmpContractForm* EcfOpen(Int64 vID, TEditEmpContractForm::TMode vMode) {
    if (vID == 0) return nullptr;
    TsalAgent* agent = salClasses::salAgent();
    if (agent == nullptr) return nullptr;
    const TEmpContractsRec contract = agent->LookupEmpContract(vID);
    if (contract.ID != vID) return nullptr;
    auto* form = TprmForm::CreateModal<TEditEmpContractForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(contract, vMode);
    return form;
}

} // namespace

TEditEmpContractForm::TEditEmpContractForm()
    : DescriptorsOwned(rtl::New<TsalEmpContractDescriptorsGrid>()), EmpcDescriptorsGrid(*DescriptorsOwned) {
    vqeDialogControls::Frame(*this, "EditEmpContractForm", prmLangs::_(EditEmpContract::Caption), cEcfWidth,
                             cEcfHeight, true);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    EcfPlace(EmpEdit, this, "EmpEdit", "الموظف", 0, 0);
    // A name not known yet is added as an account, which becomes an employee.
    EmpEdit.SetLeach(lchChilds);
    EcfPlace(BranchEdit, this, "BranchEdit", "الفرع", 1, 0);
    EcfPlace(CalcWaysEdit, this, "CalcWaysEdit", "طريقة الاحتساب", 0, 1);
    EcfPlace(SalaryEdit, this, "SalaryEdit", "الراتب الاساسي", 1, 1);
    EcfPlace(CurEdit, this, "CurEdit", "العملة", 0, 2);
    EcfPlace(DateEdit, this, "DateEdit", "التاريخ", 1, 2);
    EcfPlace(ToDateEdit, this, "ToDateEdit", "الى التاريخ", 0, 3);
    EcfPlace(EndDateEdit, this, "EndDateEdit", "تاريخ الانهاء", 1, 3);
    EndDateEdit.SetReadOnly(true);
    EndDateEdit.SetColor(clBtnFace);
    EcfPlace(EndCauseEdit, this, "EndCauseEdit", "سبب الانهاء", 0, 4);
    EndCauseEdit.SetBounds(8, 8 + 4 * cEcfRow, 2 * cEcfColumn + 12, 24);
    EndCauseEdit.SetReadOnly(true);
    EndCauseEdit.SetColor(clBtnFace);
    EmpcDescriptorsGrid.SetName("EmpcDescriptorsGrid");
    EmpcDescriptorsGrid.SetParent(this);
    EmpcDescriptorsGrid.SetRows(9999);
    EmpcDescriptorsGrid.SetShowIndicator(false);
    EmpcDescriptorsGrid.SetBounds(8, cEcfGridTop + cEcfRow, cEcfWidth - 16, cEcfButtonsTop - cEcfGridTop - cEcfRow - 8);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", prmLangs::_("موافق"),
                                  {cEcfWidth - 208, cEcfButtonsTop, cEcfWidth - 112, cEcfButtonsTop + 28});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", prmLangs::_("إلغاء"),
                                  {cEcfWidth - 104, cEcfButtonsTop, cEcfWidth - 8, cEcfButtonsTop + 28});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditEmpContractForm::~TEditEmpContractForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{
             &EmpEdit, &BranchEdit, &CalcWaysEdit, &SalaryEdit, &CurEdit, &DateEdit, &ToDateEdit, &EndDateEdit,
             &EndCauseEdit, &EmpcDescriptorsGrid, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TEditEmpContractForm::Load(const TEmpContractsRec& vContract, TMode vMode) {
    FMode = vMode;
    FID = vContract.ID;
    FWritten = false;
    if (FID != 0) {
        EmpEdit.SetData(vContract.Employee);
        CalcWaysEdit.SetData(vContract.CalcWay);
        BranchEdit.SetData(vContract.Branch);
        CurEdit.SetData(vContract.Cur);
        SalaryEdit.SetAsCurrency(vContract.Salary);
        DateEdit.SetAsDate(vContract.Date);
        ToDateEdit.SetAsDate(vContract.ToDate);
        EndDateEdit.SetAsDate(vContract.EndDate);
        EndCauseEdit.SetText(vContract.EndCause);
    } else if (TvqeSession* session = vqeSession()) {
        // A new contract starts today in the firm's base currency.
        DateEdit.SetAsDate(rtl::DateOf(session->ServerDate()));
        if (const TAccAgent* accounts = vqaClasses::AccAgent(); accounts != nullptr && accounts->BaseCur().ID != 0)
            CurEdit.SetData(accounts->BaseCur().ID);
    }
    EmpcDescriptorsGrid.ReadGrid(FID != 0 ? FID : -1, prmClasses::MakeParams());
    if (vMode == cmView || vMode == cmEnd) SetViewEmpcReadOnly();
    if (vMode == cmEnd) {
        for (TvqeGrantControl<TprmDBEdit>* edit : std::initializer_list<TvqeGrantControl<TprmDBEdit>*>{&EndCauseEdit}) {
            edit->SetReadOnly(false);
            edit->SetColor(clWhite);
        }
        EndDateEdit.SetReadOnly(false);
        EndDateEdit.SetColor(clWhite);
        if (EndDateEdit.AsDate().Value == 0)
            if (TvqeSession* session = vqeSession()) EndDateEdit.SetAsDate(rtl::DateOf(session->ServerDate()));
        EndDateEdit.SetTabOrder(0);
    }
}

void TEditEmpContractForm::SetViewEmpcReadOnly() {
    EmpEdit.SetReadOnly(true);
    EmpEdit.SetColor(clBtnFace);
    CalcWaysEdit.SetReadOnly(true);
    CalcWaysEdit.SetColor(clBtnFace);
    BranchEdit.SetReadOnly(true);
    BranchEdit.SetColor(clBtnFace);
    SalaryEdit.SetReadOnly(true);
    SalaryEdit.SetColor(clBtnFace);
    CurEdit.SetReadOnly(true);
    CurEdit.SetColor(clBtnFace);
    DateEdit.SetReadOnly(true);
    DateEdit.SetColor(clBtnFace);
    ToDateEdit.SetReadOnly(true);
    ToDateEdit.SetColor(clBtnFace);
    EmpcDescriptorsGrid.SetDBReadOnly(true);
}

Int64 TEditEmpContractForm::WriteData() {
    TsalAgent* agent = salClasses::salAgent();
    TvqeSession* session = vqeSession();
    if (agent == nullptr || session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot write the contract: the salaries agent is not open");
    Int64 id = 0;
    prmDB::TRExecute(*session->Transaction(), [&] {
        id = agent->WriteEmpContract(FID, static_cast<Integer>(EmpEdit.Data()), static_cast<Integer>(BranchEdit.Data()),
                                     static_cast<Integer>(CurEdit.Data()), static_cast<Integer>(CalcWaysEdit.Data()),
                                     SalaryEdit.AsCurrency(), DateEdit.AsDate(), ToDateEdit.AsDate(), std::string());
        EmpcDescriptorsGrid.WriteGrid(id, prmClasses::MakeParams());
    });
    FID = id;
    return id;
}

void TEditEmpContractForm::EndContract() {
    TsalAgent* agent = salClasses::salAgent();
    TvqeSession* session = vqeSession();
    if (agent == nullptr || session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot end the contract: the salaries agent is not open");
    prmDB::TRExecute(*session->Transaction(),
                     [&] { (void)agent->EndEmpContract(FID, EndDateEdit.AsDate(), EndCauseEdit.Text()); });
}

void TEditEmpContractForm::DoInitCloseValidators(Integer vCloseMode) {
    TsalForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    (void)TprmValidateItem::Create(EmpEdit.Data() == 0, prmLangs::_("salaries->msgInvalidEmployee"), vkError, &EmpEdit);
    if (FMode != cmEnd) {
        // A contract without them gives a payroll line no accounts and no rate.
        (void)TprmValidateItem::Create(CalcWaysEdit.Data() == 0, prmLangs::_(EditEmpContract::NoCalcWayMessage),
                                       vkError, &CalcWaysEdit);
        (void)TprmValidateItem::Create(CurEdit.Data() == 0, prmLangs::_(EditEmpContract::NoCurrencyMessage), vkError,
                                       &CurEdit);
    }
    const TDateTime date = DateEdit.AsDate();
    (void)TprmValidateItem::Create(date.Value == 0, prmLangs::_("salaries->msgInvalidDate"), vkError, &DateEdit);
    const TDateTime ended = EndDateEdit.AsDate();
    const TDateTime to = ToDateEdit.AsDate();
    const bool endOutside = ended.Value != 0 && ((rtl::DateOf(ended) < rtl::DateOf(date)) ||
                                                 (to.Value != 0 && rtl::DateOf(ended) > rtl::DateOf(to)));
    (void)TprmValidateItem::Create(endOutside, prmLangs::_("salaries->msgInvalidDate"), vkError, &EndDateEdit);
    if (FMode != cmView) EmpcDescriptorsGrid.InitPostValidators();
}

bool TEditEmpContractForm::CloseQuery() {
    if (!TsalForm::CloseQuery()) return false;
    if (ModalResult() != mrOk || FWritten || FMode == cmView) return true;
    // Written before the dialog goes, so that a refused write keeps what was typed.
    try {
        if (FMode == cmEnd)
            EndContract();
        else
            (void)WriteData();
    } catch (const std::exception& error) {
        prmClasses::MsgBox()->MsgError(error.what());
        SetModalResult(mrNone);
        return false;
    }
    FWritten = true;
    return true;
}

bool TEditEmpContractForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (Key == cEcfF9 && Shift.Empty()) {
        Key = 0;
        SetModalResult(mrOk);
        return true;
    }
    return TsalForm::PreviewKeyDown(Key, Shift);
}

namespace EditEmpContract {

bool DoNewEmpcContract() {
    auto* form = TprmForm::CreateModal<TEditEmpContractForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->Load(TEmpContractsRec(), TEditEmpContractForm::cmNew);
    return form->ShowModal() == mrOk;
}

bool DoEditEmpcContract(Int64 vID) {
    TEditEmpContractForm* form = EcfOpen(vID, TEditEmpContractForm::cmEdit);
    return form != nullptr && form->ShowModal() == mrOk;
}

bool DoViewEmpcContract(Int64 vID) {
    TEditEmpContractForm* form = EcfOpen(vID, TEditEmpContractForm::cmView);
    return form != nullptr && form->ShowModal() == mrOk;
}

bool DoEndEmpcContract(Int64 vID) {
    TEditEmpContractForm* form = EcfOpen(vID, TEditEmpContractForm::cmEnd);
    return form != nullptr && form->ShowModal() == mrOk;
}

} // namespace EditEmpContract
