// The early repayment of installments.

#include "modules/accounting/plugin/InstRepayment.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

using prmLangs::_;

namespace {

constexpr Integer cRpyWidth = 760;
constexpr Integer cRpyHeight = 440;
// The buttons start at 440 - 36 = 404 and are 28 high, which leaves 8 below them.
constexpr Integer cRpyButtonsTop = cRpyHeight - 36;
// Below the four rows of edits, 0 to 3, with a gap of 4.
constexpr Integer cRpyGridTop = vqaPlace::FirstTop + 4 * vqaPlace::RowHeight + 4;

} // namespace

TInstRepaymentForm::TInstRepaymentForm()
    : FInstRepaymentGrid(rtl::New<TvqaInstRepaymentsGrid>()), InstRepaymentGrid(*FInstRepaymentGrid) {
    vqeDialogControls::Frame(*this, "InstRepaymentForm", _(std::string(InstRepayment::Caption)), cRpyWidth, cRpyHeight,
                             true);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, 0);
    vqaPlace::Labelled(MunEdit, this, "MunEdit", nullptr, "المستند", 1, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 0, 1);
    vqaPlace::Labelled(CurEdit, this, "CurEdit", nullptr, "العملة", 0, 2);
    vqaPlace::Labelled(EquEdit, this, "EquEdit", nullptr, "التحويل", 1, 2);
    vqaPlace::Labelled(ValueEdit, this, "ValueEdit", nullptr, "القيمة", 0, 3);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", nullptr, "ملاحظات", 1, 3);
    // The currency and rate come from the agent and the value from the grid's total, so none of
    // them is typed.
    for (TprmCustomEdit* edit : {static_cast<TprmCustomEdit*>(&CurEdit), static_cast<TprmCustomEdit*>(&EquEdit),
                                 static_cast<TprmCustomEdit*>(&ValueEdit)})
        edit->SetReadOnly(true);
    InstRepaymentGrid.SetName("InstRepaymentGrid");
    InstRepaymentGrid.SetParent(this);
    // The grid takes the room between the edits and the buttons: a left margin off both sides of
    // the 760, and an end 8 above the buttons at 404.
    InstRepaymentGrid.SetBounds(vqaPlace::FirstLeft, cRpyGridTop, cRpyWidth - 2 * vqaPlace::FirstLeft,
                                cRpyButtonsTop - cRpyGridTop - 8);
    InstRepaymentGrid.OnCellChanged = [this](TprmCustomGrid*, TprmCustomColumn*, TprmGridCell*) {
        InstRepaymentGridCellChanged();
    };
    // OK spans 548 to 648 and Cancel 656 to 752, so they stand 8 apart and Cancel 8 from the right
    // edge.
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", "موافق",
                                  {cRpyWidth - 212, cRpyButtonsTop, cRpyWidth - 112, cRpyButtonsTop + 28});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء",
                                  {cRpyWidth - 104, cRpyButtonsTop, cRpyWidth - 8, cRpyButtonsTop + 28});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    // The repayment is posted in the base currency.
    if (TAccAgent* agent = vqaClasses::AccAgent()) {
        CurEdit.SetData(agent->BaseCur().ID);
        EquEdit.SetAsDouble(agent->BaseCur().Equ);
    }
    AccEdit.OnDataChanged = [this] { Reload(); };
    MunEdit.OnDataChanged = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TInstRepaymentForm::~TInstRepaymentForm() {
    BeforeDestruction();
    // These two handlers lead to Reload, which uses the other edits and the grid, so they go
    // before anything is detached.
    AccEdit.OnDataChanged = nullptr;
    MunEdit.OnDataChanged = nullptr;
    InstRepaymentGrid.OnCellChanged = nullptr;
    vqaPlace::Detach({&AccEdit, &MunEdit, &DateEdit, &CurEdit, &EquEdit, &ValueEdit, &NoteEdit, &InstRepaymentGrid,
                      &OKBtn, &CancelBtn});
}

void TInstRepaymentForm::LoadInfo(Integer vAccount, Integer vKind) {
    // The date comes first because Reload passes it to the grid. The closing Reload reads the list
    // with all three values in place.
    if (TvqeSession* session = vqeSession()) DateEdit.SetAsDate(session->ServerDate());
    AccEdit.SetData(vAccount);
    MunEdit.SetData(vKind);
    Reload();
}

void TInstRepaymentForm::Reload() {
    const auto account = static_cast<Integer>(AccEdit.Data());
    const auto kind = static_cast<Integer>(MunEdit.Data());
    // The list needs both an account and a kind; a change of one while the other is still empty
    // reads nothing.
    if (account == 0 || kind == 0) return;
    // The total belonged to the earlier lines, so it starts from 0 again with the new ones.
    ValueEdit.SetAsCurrency(Currency());
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Muniment")->SetAsInteger(kind);
    params->GetParam("Date")->SetAsDateTime(DateEdit.AsDate());
    InstRepaymentGrid.ReadGrid(account, params);
}

void TInstRepaymentForm::InstRepaymentGridCellChanged() {
    // Takes the grid's whole total after a change instead of adding a difference, so a line taken
    // back lowers the value as well.
    ValueEdit.SetAsCurrency(InstRepaymentGrid.TotalValue());
}

void TInstRepaymentForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TvqrForm::DoAcceptClose(vCloseMode, vCanClose);
    // A close refused by the base, or one that is not OK, writes nothing. The total tested next is
    // the grid's, not the content of ValueEdit.
    if (!vCanClose || vCloseMode != mrOk) return;
    // The dialog still closes with OK here, so DoInstRepayment answers true although no voucher
    // was written.
    if (InstRepaymentGrid.TotalValue() == Currency()) return;
    InstRepaymentGrid.WriteGrid(AccEdit.Data(), prmClasses::MakeParams());
}

namespace InstRepayment {

bool DoInstRepayment(Integer vAccount, Integer vKind) {
    auto* form = TprmForm::CreateModal<TInstRepaymentForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // Filled before it is shown, since ShowModal returns only once the dialog has closed.
    form->LoadInfo(vAccount, vKind);
    return form->ShowModal() == mrOk;
}

} // namespace InstRepayment
