// The new-entitlement dialog.

#include "modules/stock/forms/stcEnttNew.h"

#include "modules/stock/agent/stcClassesAgent.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/controls/vqaDialogPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesRoot.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <initializer_list>
#include <string>
#include <vector>

using prmLangs::_;

namespace {

// Collects the data of a new entitlement in a modal dialog and hands it to the stock agent to
// create. DoNewEntt reads the way and gives it with the caller's record to the form, whose
// DoParamsChanged fills the controls from a source document or with defaults. Later changes of
// date, value or first payment recompute the dues through EnttDecode, while edits in the grid are
// balanced against the value. FFilling mutes the edit handlers during the filling. After OK has
// passed the validators, WriteData builds the record from the controls.
constexpr Integer cEnttNewWidth = 640;
constexpr Integer cEnttNewGridTop = 8 + 7 * vqaDialogPlace::RowHeight + 4;
constexpr Integer cEnttNewGridHeight = 170;
constexpr Integer cEnttNewButtonTop = cEnttNewGridTop + cEnttNewGridHeight + 10;
constexpr vqaDialogPlace::TDialogGrid cEnttNewGrid{308, cEnttNewButtonTop};

// Falls back to the local clock when no session is connected, so the date edit gets a value either
// way.
TDateTime EnttNewToday() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() ? session->ServerDate() : rtl::Now();
}

// The firm's base currency as the database holds it now: one typed on its
// card after the log-in is not yet in the accounting agent's copy, which the
// agent read when it opened.
TCurrencyInfo EnttNewBaseCurrency(TAccAgent& vAccounts) {
    if (vAccounts.BaseCur().ID != 0) return vAccounts.BaseCur();
    TCurInfArray currencies;
    vAccounts.InitCurrencies(currencies);
    // The index serves as the currency's id: with rates 0, 3.75 and 1 at indexes 0 to 2 the result
    // has ID 2. The first rate of exactly 1 wins; with none, a default record is returned.
    for (size_t i = 0; i < currencies.size(); ++i)
        if (currencies[i].Equ == 1.0)
            return TCurrencyInfo{static_cast<Integer>(i), currencies[i].Name, currencies[i].Code, currencies[i].Equ};
    return TCurrencyInfo();
}

std::string EnttNewMunName(Integer vKind) {
    TvqeSession* session = vqeSession();
    return session != nullptr && vKind != 0 ? session->Muniments().GetMunName(vKind) : std::string();
}

} // namespace

// Members are initialised in the order of their declaration, so FEntiGrid has to stay declared
// before EntiGrid, which is bound to the object it owns.
TEnttNewForm::TEnttNewForm() : FEntiGrid(rtl::New<TEnttItemsGrid>()), EntiGrid(*FEntiGrid) {
    vqeDialogControls::Frame(*this, "EnttNewForm", _(std::string(stcEnttNew::Caption)), cEnttNewWidth,
                             cEnttNewButtonTop + 38, true);
    SetPosition(poScreenCenter);
    EntwLabel.SetName("_EntwLabel");
    EntwLabel.SetParent(this);
    EntwLabel.SetAutoSize(false); // the whole row, its text on the reading side
    EntwLabel.SetBounds(vqaDialogPlace::Margin, vqaDialogPlace::Margin, cEnttNewWidth - 2 * vqaDialogPlace::Margin,
                         24);
    cEnttNewGrid.Place(DateEdit, this, "DateEdit", "التاريخ", 0, 1);
    cEnttNewGrid.Place(ValueEdit, this, "ValueEdit", "القيمة", 1, 1);
    cEnttNewGrid.Place(FirstPayEdit, this, "FirstPayEdit", "اول دفعه", 0, 2);
    cEnttNewGrid.Place(CurEdit, this, "CurEdit", "العملة", 1, 2);
    cEnttNewGrid.Place(EquEdit, this, "EquEdit", "التحويل", 0, 3);
    cEnttNewGrid.Place(DocEdit, this, "DocEdit", "الوثيقه", 1, 3);
    cEnttNewGrid.Place(AccEdit, this, "AccEdit", "الحساب", 0, 4);
    cEnttNewGrid.Place(BranchEdit, this, "BranchEdit", "الفرع", 1, 4);
    cEnttNewGrid.Place(SubAccountEdit, this, "SubAccountEdit", "الثانوي", 0, 5);
    cEnttNewGrid.Place(DealerEdit, this, "DealerEdit", "المندوب", 1, 5);
    cEnttNewGrid.Place(NoteEdit, this, "NoteEdit", "ملاحظات", 0, 6, 2);
    CurEdit.SetEquEdit(&EquEdit);
    AccEdit.SetLeach(lchChilds);
    EntiGrid.SetName("EntiGrid");
    EntiGrid.SetParent(this);
    EntiGrid.SetHint(_("البنود"));
    EntiGrid.SetBounds(vqaDialogPlace::Margin, cEnttNewGridTop, cEnttNewWidth - 2 * vqaDialogPlace::Margin,
                       cEnttNewGridHeight);
    EntiGrid.SetFullWidth(true);
    // The two positions work out to 440 and 542; at a width of 90 that leaves 12 between the
    // buttons and 8 to the form's edge.
    cEnttNewGrid.Button(OKBtn, this, "OKBtn", "موافق", cEnttNewWidth - 2 * 96 - 8, 90);
    cEnttNewGrid.Button(CancelBtn, this, "CancelBtn", "إلغاء", cEnttNewWidth - 96 - 8 + 6, 90);
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&DateEdit, &ValueEdit, &FirstPayEdit})
        edit->OnHitChange = [this] {
            if (!FFilling) UpdateEnti();
        };
    // The sub-account edit follows the chosen account. Comparing first avoids setting the same
    // account again.
    AccEdit.OnHitChange = [this] {
        if (!FFilling && SubAccountEdit.Account() != static_cast<Integer>(AccEdit.Data()))
            SubAccountEdit.SetAccount(static_cast<Integer>(AccEdit.Data()));
    };
    EntiGrid.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn* Column, TprmGridCell* Cell) {
        EntiCellChanged(Column, Cell);
    };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEnttNewForm::~TEnttNewForm() {
    BeforeDestruction();
    // The handlers capture this, so they are cleared before the controls are detached and
    // destroyed.
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&DateEdit, &ValueEdit, &FirstPayEdit, &AccEdit})
        edit->OnHitChange = nullptr;
    EntiGrid.OnCellChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{
             &EntwLabel, &DateEdit, &ValueEdit, &FirstPayEdit, &CurEdit, &EquEdit, &DocEdit, &AccEdit, &BranchEdit,
             &SubAccountEdit, &DealerEdit, &NoteEdit, &EntiGrid, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TEnttNewForm::DoParamsChanged() {
    TstcForm::DoParamsChanged();
    FFilling = true;
    const bool manual = FEntw.IsManual;
    // Only a manual way lets the user type dues; otherwise the grid just shows the computed ones.
    EntiGrid.SetReadOnly(!manual);
    EntiGrid.SetRowSelect(!manual);
    // With a source document, the amount, currency, accounts, branch and dealer come from it and
    // are locked below. Date, first payment, document and note stay editable.
    if (FData.RefID != 0) {
        EntwLabel.SetCaption(rtl::Format("%s [%s - %d]", {FEntw.Name, EnttNewMunName(FData.RefMuniment), FData.RefID}));
        ValueEdit.SetAsCurrency(FData.CurDebit);
        DateEdit.SetAsDate(FData.Date.Value != 0 ? FData.Date : EnttNewToday());
        CurEdit.SetData(FData.Cur);
        EquEdit.SetAsDouble(FData.Equ);
        DocEdit.SetText(FData.Doc);
        AccEdit.SetData(FData.Account);
        BranchEdit.SetData(FData.Branch);
        // Set by hand because FFilling mutes the AccEdit handler that otherwise passes the account
        // on.
        SubAccountEdit.SetAccount(FData.Account);
        SubAccountEdit.SetData(FData.SubAccount);
        DealerEdit.SetData(FData.Dealer);
        // The brackets are written even around empty text: notes "abc" and "x" give "abc[x]", an
        // empty first note gives "[x]".
        NoteEdit.SetText(rtl::Format("%s[%s]", {FData.Note, FEntw.Note}));
        for (TControl* control : std::initializer_list<TControl*>{&ValueEdit, &CurEdit, &EquEdit, &AccEdit,
                                                                  &BranchEdit, &SubAccountEdit, &DealerEdit})
            control->SetEnabled(false);
        FFilling = false;
        // The muted handlers computed nothing while the edits were filled, so the dues are
        // computed once here, from the final values.
        UpdateEnti();
        return;
    }
    EntwLabel.SetCaption(FEntw.Name);
    DateEdit.SetAsDate(EnttNewToday());
    if (TAccAgent* accounts = vqaClasses::AccAgent()) {
        const TCurrencyInfo base = EnttNewBaseCurrency(*accounts);
        CurEdit.SetData(base.ID);
        EquEdit.SetAsDouble(base.Equ);
    }
    NoteEdit.SetText(FEntw.Note);
    // No dues are computed on this path; the first change of date, value or first payment does
    // that.
    FFilling = false;
}

void TEnttNewForm::UpdateEnti() {
    EntiGrid.Load(stcClasses::EnttDecode(FEntw, DateEdit.AsDate(), ValueEdit.AsCurrency(), FirstPayEdit.AsCurrency()));
}

// Keeps the sum of the dues equal to ValueEdit after a due was typed. Changes in other columns are
// ignored.
void TEnttNewForm::EntiCellChanged(TprmCustomColumn* vColumn, TprmGridCell* vCell) {
    if (vColumn != EntiGrid.ValueCol || vCell == nullptr) return;
    const Integer edited = vCell->Row();
    const Integer rows = EntiGrid.RowCount();
    if (edited < 0 || edited >= rows) return;
    const Currency value = ValueEdit.AsCurrency();
    TprmCustomColumn& values = *EntiGrid.ValueCol;
    const Currency first = values.ReadRowValue<Currency>(0);
    if (edited == 0) {
        // The first due is the down payment of the rest.
        EntiGrid.LoadValue(stcClasses::EnttDecode(FEntw, DateEdit.AsDate(), value, first));
        return;
    }
    Currency total;
    for (Integer row = 0; row < rows; ++row)
        total += values.ReadRowValue<Currency>(row);
    // The first due absorbs the difference. With value 1000 and dues 400, 300, 300, typing 500 in
    // the second makes the total 1200 and the first due 400 - 200 = 200.
    const Currency newFirst = first + (value - total);
    if (newFirst >= Currency()) {
        EntiGrid.SetActiveRow(0);
        values.SetAsCurrency(newFirst);
        return;
    }
    // The first due cannot absorb it all, so the edited one gives back the rest. Typing 800
    // instead makes the total 1500 and newFirst -100: the edited due becomes 700, the first 0, and
    // the sum is 1000 again. If the remaining dues alone exceed the value, the edited one ends
    // below 0 and the validators refuse OK.
    EntiGrid.SetActiveRow(edited);
    values.SetAsCurrency(values.ReadRowValue<Currency>(edited) + newFirst);
    EntiGrid.SetActiveRow(0);
    values.SetAsCurrency(Currency());
}

void TEnttNewForm::DoInitCloseValidators(Integer vCloseMode) {
    TstcForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(AccEdit.Data() == 0, _("stocks->msgEmptyAccount"), vkError, &AccEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("stocks->msgEmptyDate"), vkError, &DateEdit);
    TprmValidateItem::Create(ValueEdit.AsCurrency() == Currency(), _("stocks->msgEmptyValue"), vkError, &ValueEdit);
    TprmValidateItem::Create(CurEdit.Data() == 0, _("العملة غير محددة"), vkError, &CurEdit);
    TprmValidateItem::Create(EquEdit.AsDouble() == 0, _("التحويل غير محدد"), vkError, &EquEdit);
    // Computed dues cannot be edited, so only typed ones are checked.
    if (!FEntw.IsManual) return;
    Currency total;
    bool negative = false;
    for (const TEnttData& due : EntiGrid.GetEnttDataArr()) {
        total += due.Value;
        negative = negative || due.Value < Currency();
    }
    // The comparison has no tolerance. An empty grid sums to 0 and so fails for any value other
    // than 0.
    TprmValidateItem::Create(total != ValueEdit.AsCurrency(), _("stocks->msgErrorValue"), vkError, &EntiGrid);
    // A due below 0 would be written as a refund of the plan.
    TprmValidateItem::Create(negative, _(std::string(stcEnttNew::MsgNegativeDue)), vkError, &EntiGrid);
}

// Returns what the agent's CreateEntitlement returns, or 0 without an agent.
Int64 TEnttNewForm::WriteData() {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr) return 0;
    TEntitlementsRec record;
    record.Account = static_cast<Integer>(AccEdit.Data());
    record.Branch = static_cast<Integer>(BranchEdit.Data());
    record.SubAccount = static_cast<Integer>(SubAccountEdit.Data());
    record.Dealer = static_cast<Integer>(DealerEdit.Data());
    record.Date = DateEdit.AsDate();
    record.Doc = DocEdit.Text();
    record.Note = NoteEdit.Text();
    record.CurDebit = ValueEdit.AsCurrency();
    record.FirstPay = FirstPayEdit.AsCurrency();
    record.Cur = static_cast<Integer>(CurEdit.Data());
    record.Equ = EquEdit.AsDouble();
    // The link to the source document has no control of its own, so it is carried over from FData.
    record.RefID = FData.RefID;
    record.RefMuniment = FData.RefMuniment;
    // Only a manual way passes the grid's dues along; otherwise the agent gets just the way and
    // the record.
    if (FEntw.IsManual) return agent->CreateEntitlement(FEntw, record, EntiGrid.GetEnttDataArr());
    return agent->CreateEntitlement(FEntw, record);
}

bool DoNewEntt(Integer vWay) {
    TEntitlementsRec record;
    record.Way = vWay;
    return DoNewEntt(record);
}

bool DoNewEntt(const TEntitlementsRec& vData) {
    TstcAgent* agent = stcClasses::stcAgent();
    if (agent == nullptr || vData.Way == 0) return false;
    const TEnttWaysRec way = TEnttWaysRec::Create(agent->SessionTransaction(), vData.Way);
    // A way that could not be read has ID 0, and no dialog is opened for it.
    if (way.ID == 0) return false;
    auto* form = TprmForm::CreateModal<TEnttNewForm>();
    // DoParamsChanged reads both the way and the data, so they are set before UpdateParams.
    form->SetEntw(way);
    form->SetData(vData);
    form->UpdateParams(std::vector<std::string>{"ID"}, std::vector<TValue>{TValue::From(Int64(0))});
    if (form->ShowModal() != mrOk) return false;
    // OK alone is not success: an id of 0 from WriteData also gives false.
    return form->WriteData() != 0;
}
