#include "modules/accounting/plugin/AccDcgTable.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

namespace {

constexpr Integer cDcgWidth = 520;
constexpr Integer cDcgHeight = 380;

} // namespace

TAccDcgTableForm::TAccDcgTableForm()
    : AccDscGroupsGridOwned(rtl::New<TvqaAccDscGroupsGrid>()), AccDscGroupsGrid(*AccDscGroupsGridOwned) {
    vqeDialogControls::Frame(*this, "AccDcgTableForm", AccDcgTable::Caption, cDcgWidth, cDcgHeight, false);
    AccDscGroupsGrid.SetName("AccDscGroupsGrid");
    AccDscGroupsGrid.SetParent(this);
    AccDscGroupsGrid.SetCaption("الحسابات");
    AccDscGroupsGrid.SetAlign(alClient);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TAccDcgTableForm::~TAccDcgTableForm() {
    BeforeDestruction();
    AccDscGroupsGrid.SetParent(nullptr);
}

void TAccDcgTableForm::DoCreateSidesControls(TprmPanel* vPanel) {
    TvqrForm::DoCreateSidesControls(vPanel);
    if (TprmButton* ok = OKBtn()) ok->SetDefault(false);
}

void TAccDcgTableForm::DoParamsChanged() {
    TvqrForm::DoParamsChanged();
    AccDscGroupsGrid.ReadData();
}

bool TAccDcgTableForm::CloseQuery() {
    if (!TvqrForm::CloseQuery()) return false;
    if (ModalResult() == mrOk) AccDscGroupsGrid.WriteData();
    return true;
}
