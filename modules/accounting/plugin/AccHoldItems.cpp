// The release of held vouchers.

#include "modules/accounting/plugin/AccHoldItems.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

using prmLangs::_;

namespace {

constexpr Integer cHldWidth = 780;
constexpr Integer cHldHeight = 460;
constexpr Integer cHldStatusHeight = 22;
constexpr Integer cHldButtonsTop = cHldHeight - cHldStatusHeight - 36;
constexpr Integer cHldGridTop = vqaPlace::FirstTop + 2 * vqaPlace::RowHeight + 4;

} // namespace

TAccHoldItemsForm::TAccHoldItemsForm()
    : FAccHoldItemsGrid(rtl::New<TvqaHoldItemsGrid>()), AccHoldItemsGrid(*FAccHoldItemsGrid) {
    vqeDialogControls::Frame(*this, "AccHoldItemsForm", _(std::string(AccHoldItems::Caption)), cHldWidth, cHldHeight,
                             false);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, 0);
    AccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(MunEdit, this, "MunEdit", nullptr, "المستند", 1, 0);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 0, 1);
    AccHoldItemsGrid.SetName("AccHoldItemsGrid");
    AccHoldItemsGrid.SetParent(this);
    AccHoldItemsGrid.SetBounds(vqaPlace::FirstLeft, cHldGridTop, cHldWidth - 2 * vqaPlace::FirstLeft,
                               cHldButtonsTop - cHldGridTop - 8);
    vqeScreensLayout::PlaceButton(ApplyBtn, this, "ApplyBtn", "تطبيق",
                                  {cHldWidth - 212, cHldButtonsTop, cHldWidth - 112, cHldButtonsTop + 28});
    ApplyBtn.OnClick = [this] { (void)ApplyBtnClick(); };
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", "اغلاق",
                                  {cHldWidth - 104, cHldButtonsTop, cHldWidth - 8, cHldButtonsTop + 28});
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    CloseBtn.OnClick = [this] { Close(); };
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, cHldHeight - cHldStatusHeight, cHldWidth, cHldStatusHeight);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Width = 200;
    StatusBar.AddPanel().Width = 400;
    // The account chosen last, then every change of the filter reads again.
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        AccEdit.SetData(session->UserOptions().GetAsInteger(std::string(AccHoldItems::LastAccount)));
    AccEdit.OnDataChanged = [this] { Reload(); };
    MunEdit.OnDataChanged = [this] { Reload(); };
    ToDateEdit.OnExitChanged = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    Reload();
}

TAccHoldItemsForm::~TAccHoldItemsForm() {
    BeforeDestruction();
    AccEdit.OnDataChanged = nullptr;
    MunEdit.OnDataChanged = nullptr;
    ToDateEdit.OnExitChanged = nullptr;
    ApplyBtn.OnClick = nullptr;
    CloseBtn.OnClick = nullptr;
    vqaPlace::Detach({&AccEdit, &MunEdit, &ToDateEdit, &AccHoldItemsGrid, &ApplyBtn, &CloseBtn, &StatusBar});
}

void TAccHoldItemsForm::Reload() {
    const auto account = static_cast<Integer>(AccEdit.Data());
    if (account == 0) {
        AccHoldItemsGrid.Clear();
        StatusBar.SetText(0, std::string());
        return;
    }
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Muniment")->SetAsInteger(static_cast<Integer>(MunEdit.Data()));
    params->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    AccHoldItemsGrid.ReadGrid(account, params);
    StatusBar.SetText(0, std::to_string(AccHoldItemsGrid.RowCount()));
}

bool TAccHoldItemsForm::ApplyBtnClick() {
    if (!prmClasses::MsgBox()->MsgWarning(_(std::string(AccHoldItems::MsgCancelVouHold)))) return false;
    AccHoldItemsGrid.WriteGrid(-1, prmClasses::MakeParams());
    Reload();
    return true;
}

void TAccHoldItemsForm::DoClose(TCloseAction& Action) {
    TvqrForm::DoClose(Action);
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Connected())
        session->UserOptions().SetAsInteger(std::string(AccHoldItems::LastAccount),
                                            static_cast<Integer>(AccEdit.Data()));
}
