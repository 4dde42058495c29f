/*
 * Lays out a filter edit in a top panel with a grid filling the rest, and ties the screen's
 * closing to the grid's saving. A descendant calls Arrange from its constructor and Detach from
 * its destructor, passing an edit and a grid it owns itself. FEdit and FGrid only borrow them
 * between the two calls.
 */
#include "modules/datasync/plugin/TrvMasterData.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

namespace {

constexpr Integer cTrvMasterWidth = 640;
constexpr Integer cTrvMasterHeight = 440;

} // namespace

TtrvFilterGridForm::~TtrvFilterGridForm() {
    FilterPanel.SetParent(nullptr);
}

void TtrvFilterGridForm::Detach() {
    // The base destructor is too late for this: the descendant's members are gone by then.
    if (FEdit != nullptr) FEdit->SetParent(nullptr);
    if (FGrid != nullptr) FGrid->SetParent(nullptr);
    FEdit = nullptr;
    FGrid = nullptr;
}

void TtrvFilterGridForm::Arrange(const char* vName, const char* vCaption, TprmCustomEdit& vEdit, const char* vLabel,
                                 TprmCustomGrid& vGrid) {
    vqeDialogControls::Frame(*this, vName, vCaption, cTrvMasterWidth, cTrvMasterHeight, false);
    FEdit = &vEdit;
    FGrid = &vGrid;
    FilterPanel.SetName("FilterPanel");
    FilterPanel.SetParent(this);
    // Height 40 is the edit's 24 with 8 above and below.
    FilterPanel.SetBounds(0, 0, cTrvMasterWidth, 40);
    FilterPanel.SetAlign(alTop);
    vEdit.SetParent(&FilterPanel);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(90);
    vEdit.SetLabelText(vLabel);
    vEdit.SetBounds(8, 8, 340, 24);
    vGrid.SetName("DataGrid");
    vGrid.SetParent(this);
    vGrid.SetAlign(alClient);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(FilterPanel, false);
}

void TtrvFilterGridForm::DoClose(TCloseAction& Action) {
    // The rows of the value still chosen are saved; a failure keeps the screen open.
    ClearKey();
    TdasForm::DoClose(Action);
}
