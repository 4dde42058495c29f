/*
 * Builds a modal dialog with two grids side by side and carries one edit round through it. One
 * parameter object goes to the form, then to both grid reads and, after OK, to both grid writes.
 * The grids are owned by unique pointers and used through public references, so the entry function
 * and the layout code work on the same objects.
 */
#include "modules/medical/plugin/medEditDentalChart.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

using prmLangs::_;

namespace {

constexpr Integer cEdcWidth = 725;
constexpr Integer cEdcHeight = 507;
constexpr Integer cEdcStatus = 22;

} // namespace

// The references are bound by dereferencing the two pointers, which works because the pointers are
// declared, and so initialised, before them. Moving the references above the pointers in the class
// would bind them to nothing.
TmedEditDentalChartForm::TmedEditDentalChartForm()
    : FTeethGrid(rtl::New<TdntTeethMapsGrid>()), FClassesGrid(rtl::New<TdntClassesMapsGrid>()),
      dntTeethMapsGrid(*FTeethGrid), dntClassesMapsGrid(*FClassesGrid) {
    vqeDialogControls::Frame(*this, "medEditDentalChartForm", _("معايره مخطط الاسنان"), cEdcWidth, cEdcHeight, true);
    SetPosition(poScreenCenter);
    const struct {
        TmedGrid* Grid;
        const char* Name;
        const char* Caption;
        Integer Left, Width;
    } grids[] = {
        {&dntTeethMapsGrid, "dntTeethMapsGrid", "الاسنان", 3, 356},
        {&dntClassesMapsGrid, "dntClassesMapsGrid", "المعالجات", 364, 358},
    };
    for (const auto& grid : grids) {
        grid.Grid->SetName(grid.Name);
        grid.Grid->SetParent(this);
        grid.Grid->SetShowCaption(true);
        grid.Grid->SetCaption(_(grid.Caption));
        grid.Grid->SetFullWidth(true);
        grid.Grid->SetRowHeight(21);
    }
    dntTeethMapsGrid.SetBounds(3, 1, 356, 480 - cEdcStatus);
    dntClassesMapsGrid.SetBounds(364, 1, 358, 280);
    // 507 - 22 - 34 gives 451, so the 26 high buttons end at 477, 8 above the status bar, which
    // starts at 485.
    const Integer buttons = cEdcHeight - cEdcStatus - 34;
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", _("موافق"), {cEdcWidth - 176, buttons, cEdcWidth - 96, buttons + 26});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", _("إلغاء"),
                                  {cEdcWidth - 88, buttons, cEdcWidth - 8, buttons + 26});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    TpmrStatusBar::TPanel& first = StatusBar.AddPanel();
    first.Width = 100;
    first.Alignment = taCenter;
    StatusBar.AddPanel().Width = 200;
    StatusBar.SetBounds(0, cEdcHeight - cEdcStatus, cEdcWidth, cEdcStatus);
    StatusBar.SetAlign(alBottom);
    // Comes last, when the controls have their parents and bounds, so that the whole layout is
    // mirrored together.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TmedEditDentalChartForm::~TmedEditDentalChartForm() {
    // The controls are members and are destroyed before the base form, so they leave it here while
    // both sides still exist.
    BeforeDestruction();
    for (TControl* control :
         std::initializer_list<TControl*>{&dntTeethMapsGrid, &dntClassesMapsGrid, &OKBtn, &CancelBtn, &StatusBar})
        control->SetParent(nullptr);
}

bool medEditDentalChart::DoEditDentalChart() {
    auto* form = TprmForm::CreateModal<TmedEditDentalChartForm>();
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    form->UpdateParams(params);
    form->dntClassesMapsGrid.ReadData(params);
    form->dntTeethMapsGrid.ReadData(params);
    // The grids are read again after ShowModal returns, so the form must still exist then. Any
    // result but OK leaves before the first write.
    if (form->ShowModal() != mrOk) return false;
    form->dntClassesMapsGrid.WriteData(params);
    form->dntTeethMapsGrid.WriteData(params);
    return true;
}
