// The change dialog of a bill paid in cash.

#include "modules/stock/forms/stcPayBack.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlGeometry.h"

#include <initializer_list>

using prmLangs::_;

namespace {

// Shows a change amount in a modal dialog and, depending on the payment kind, a line asking to
// close the cash drawer. DoPayBack creates the form and Init fills it; Init asks DrivesCashDrawer,
// which looks the kind up in the accounting agent. Nothing is entered here, so the one result is
// how the dialog was closed.
constexpr Integer cPbkWidth = 420;
constexpr Integer cPbkHeight = 170;

} // namespace

namespace stcPayBack {

// No agent, a kind of 0 and a kind that is not found all end as a null kind and answer false. A
// kind that is found counts as driving a drawer when its CashDrawer text is not empty.
bool DrivesCashDrawer(Integer vPayMun) {
    TAccAgent* agent = vqaClasses::AccAgent();
    const TPaymentMuniment* kind =
        agent != nullptr && vPayMun != 0 ? vqaClasses::FindPayMuniment(*agent, vPayMun) : nullptr;
    return kind != nullptr && !kind->CashDrawer().empty();
}

bool DoPayBack(Currency vChange, Integer vPayMun) {
    auto* form = TprmForm::CreateModal<TstcPayBackForm>();
    form->Init(vChange, vPayMun);
    return form->ShowModal() == mrOk;
}

} // namespace stcPayBack

TstcPayBackForm::TstcPayBackForm() {
    vqeDialogControls::Frame(*this, "stcPayBackForm", _("مرتجع"), cPbkWidth, cPbkHeight, true);
    SetKeyPreview(true);
    Font().SetHeight(16);
    Font().SetStyle({fsBold});
    RemainValueLbl.SetName("RemainValueLbl");
    RemainValueLbl.SetParent(this);
    RemainValueLbl.SetLabelStyle(elsLabel);
    RemainValueLbl.SetLabelWidth(130);
    RemainValueLbl.SetLabelText(_("الباقي"));
    RemainValueLbl.SetColor(TColor(128));
    RemainValueLbl.Font().SetColor(TColor(16777215));
    RemainValueLbl.Font().SetHeight(32);
    RemainValueLbl.Font().SetStyle({fsBold});
    RemainValueLbl.SetAlignment(taCenter);
    RemainValueLbl.SetLayout(tlCenter);
    RemainValueLbl.SetBounds(8, 8, cPbkWidth - 16, 64);
    CloseCashdrawerLbl.SetName("CloseCashdrawerLbl");
    CloseCashdrawerLbl.SetParent(this);
    CloseCashdrawerLbl.SetCaption(_("اغلق الصندوق"));
    CloseCashdrawerLbl.Font().SetColor(TColor(128));
    CloseCashdrawerLbl.SetAlignment(taCenter);
    CloseCashdrawerLbl.SetBounds(8, 80, cPbkWidth - 16, 26);
    // Centred: with a width of 420 the button runs from 162 to 258, and its bottom at 156 leaves
    // 14 of the height of 170.
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", _("موافق"),
                                  TRect{(cPbkWidth - 96) / 2, 124, (cPbkWidth + 96) / 2, 156});
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    OKBtn.SetCancel(true); // Escape answers OK too
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TstcPayBackForm::~TstcPayBackForm() {
    // The controls are members, destroyed ahead of the base form, so they leave their parent
    // first.
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&RemainValueLbl, &CloseCashdrawerLbl, &OKBtn})
        control->SetParent(nullptr);
}

void TstcPayBackForm::Init(Currency vChange, Integer vPayMun) {
    RemainValueLbl.SetCaption(rtl::CurrToStr(vChange));
    // The caption was set once in the constructor; just its visibility depends on the payment
    // kind, and a hidden line leaves its gap, as nothing else moves.
    CloseCashdrawerLbl.SetVisible(stcPayBack::DrivesCashDrawer(vPayMun));
}
