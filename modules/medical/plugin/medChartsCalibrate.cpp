/*
 * Shows the registered medical charts in a list and starts the calibration of the one that is
 * double-clicked. The constructor builds the status bar and the list, connects the list's callback
 * to the form and fills the list through Reload. Every item carries a plain pointer to its chart,
 * and ChartsListBoxDblClick turns it back into a chart and calls Calibrate. The charts belong to
 * the registry and not to the list, so after the registry changes Reload has to run again.
 */
#include "modules/medical/plugin/medChartsCalibrate.h"

#include "modules/medical/medCharts.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

void TmedChartsListBox::DblClick() {
    TprmListBox::DblClick();
    if (OnDblClick) OnDblClick();
}

// Draws the caption over the header the base has painted. In a header 200 wide starting at 0, a
// text 80 wide begins at (200 - 80) / 2 = 60.
void TmedChartsListBox::PaintHeader(const TRect& Rect) {
    TprmListBox::PaintHeader(Rect);
    TCanvas& canvas = *Canvas();
    const std::string text = Caption();
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetStyle({fsBold});
    canvas.TextOut(Rect.Left + (Rect.Right - Rect.Left - canvas.TextWidth(text)) / 2,
                   Rect.Top + (Rect.Bottom - Rect.Top - canvas.TextHeight(text)) / 2, text);
    // The canvas is shared with the rest of the list's painting, so the plain font and the solid
    // brush are put back.
    canvas.Font().SetStyle({});
    canvas.Brush().SetStyle(bsSolid);
}

TmedChartsCalibrateForm::TmedChartsCalibrateForm()
    : FList(rtl::New<TmedChartsListBox>()), ChartsListBox(*FList) {
    SetName("medChartsCalibrateForm");
    SetCaption(prmLangs::_("معايره المخططات"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(382, 380);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    TpmrStatusBar::TPanel& first = StatusBar.AddPanel();
    first.Width = 100;
    first.Alignment = taCenter;
    StatusBar.AddPanel().Width = 200;
    StatusBar.SetBounds(0, 358, 382, 22);
    StatusBar.SetAlign(alBottom);
    ChartsListBox.SetName("ChartsListBox");
    ChartsListBox.SetParent(this);
    ChartsListBox.SetShowHeader(true);
    ChartsListBox.SetCaption(prmLangs::_("المخططات"));
    ChartsListBox.SetBounds(0, 0, 382, 358);
    ChartsListBox.SetAlign(alClient);
    ChartsListBox.OnDblClick = [this] { (void)ChartsListBoxDblClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    Reload();
}

TmedChartsCalibrateForm::~TmedChartsCalibrateForm() {
    BeforeDestruction();
    ChartsListBox.OnDblClick = nullptr;
    ChartsListBox.SetParent(nullptr);
    StatusBar.SetParent(nullptr);
}

void TmedChartsCalibrateForm::Reload() {
    ChartsListBox.BeginUpdate();
    // Ends the update in its destructor, so the list is released even if filling it throws.
    struct TEndUpdate {
        TprmListBox& List;
        ~TEndUpdate() { List.EndUpdate(); }
    } endUpdate{ChartsListBox};
    ChartsListBox.Items()->Clear();
    const TmedCharts& charts = medClasses::medCharts();
    for (Integer i = 0; i < charts.Count(); ++i) {
        TmedCustomChart* chart = charts.Items(i);
        (void)TprmListItem::Create(*ChartsListBox.Items(), chart->Caption(), chart->Name(), chart, -1, false, 0);
    }
}

bool TmedChartsCalibrateForm::ChartsListBoxDblClick() {
    const Integer index = ChartsListBox.ItemIndex();
    // An index outside the items, such as that of an empty list, means no chart is chosen.
    if (index < 0 || index >= ChartsListBox.Count()) return false;
    auto* chart = dynamic_cast<TmedCustomChart*>(ChartsListBox.Items()->Items(index)->Data());
    return chart != nullptr && chart->Calibrate();
}
