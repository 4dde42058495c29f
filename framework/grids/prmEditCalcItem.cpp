// The editor of one calculated column.

#include "framework/grids/prmEditCalcItem.h"

#include "framework/engines/prmEngines.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>

namespace {

// Shows a small modal dialog for one calculated column's caption and formula. DoEditCalcItem fills
// the fields and copies them back only on OK, while DoInitCloseValidators checks the input as the
// dialog closes. The grid supplies the formula object, so it is set before the formula text.
const std::string CaptionText = "\u062a\u062d\u0631\u064a\u0631";                            // تحرير
const std::string NameText = "\u0627\u0644\u0627\u0633\u0645";                               // الاسم
const std::string FormulaText = "\u0627\u0644\u0645\u0639\u0627\u062f\u0644\u0629";          // المعادلة
const std::string EmptyNameText = "\u0627\u0644\u0627\u0633\u0645 \u0641\u0627\u0631\u063a"; // الاسم فارغ
const std::string TakenNameText = "\u0627\u0644\u0627\u0633\u0645 \u0645\u0633\u062a\u062e\u062f\u0645"; // الاسم مستخدم
const std::string EmptyFormulaText =
    "\u0627\u0644\u0645\u0639\u0627\u062f\u0644\u0629 \u0641\u0627\u0631\u063a\u0629"; // المعادلة فارغة

constexpr Integer FormWidth = 380;
constexpr Integer FormHeight = 112;

} // namespace

TprmEditCalcItemForm::TprmEditCalcItemForm() {
    InitDialog("prmEditCalcItemForm", CaptionText, FormWidth, FormHeight);

    CaptionEdit = Own(std::make_unique<TprmEdit>(), "CaptionEdit");
    CaptionEdit->SetLabelStyle(elsLabel);
    CaptionEdit->SetLabelText(NameText);
    FormulaEdit = Own(std::make_unique<TprmFormulaEdit>(), "FormulaEdit");
    FormulaEdit->SetLabelStyle(elsLabel);
    FormulaEdit->SetLabelText(FormulaText);
    // FGrid is read when the edit asks for a formula, not when the form is built, so a later
    // SetGrid still counts. Without a grid a plain formula is made.
    FormulaEdit->OnCreateFormula = [this](TprmFormulaEdit*) -> std::unique_ptr<TprmFormula> {
        return FGrid != nullptr ? FGrid->CreateFormula() : rtl::New<TprmFormula>();
    };
    AddOkCloseButtons();
    Arrange();
}

// The callback captures this form, so it is cleared before the form is torn down.
TprmEditCalcItemForm::~TprmEditCalcItemForm() {
    FormulaEdit->OnCreateFormula = nullptr;
}

std::vector<std::pair<TControl*, TRect>> TprmEditCalcItemForm::Places() {
    return {
        {CaptionEdit, {8, 8, FormWidth - 8, 32}},
        {FormulaEdit, {8, 40, FormWidth - 8, 64}},
        {OkBtn, {FormWidth - 176, 76, FormWidth - 92, 104}},
        {CloseBtn, {FormWidth - 88, 76, FormWidth - 8, 104}},
    };
}

// Case is ignored: "Total" is taken if the list holds "TOTAL". An empty list takes nothing.
bool TprmEditCalcItemForm::CaptionTaken(const std::string& Caption) const {
    return std::any_of(FTakenCaptions.begin(), FTakenCaptions.end(),
                       [&](const std::string& Taken) { return rtl::SameText(Taken, Caption); });
}

// Closing in any mode other than OK skips these checks, so the user can cancel with empty fields.
void TprmEditCalcItemForm::DoInitCloseValidators(Integer vCloseMode) {
    TprmForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    const std::string caption = CaptionEdit->Text();
    TprmValidateItem::Create(caption.empty(), EmptyNameText, vkError, CaptionEdit);
    // The test for an empty caption keeps one mistake from being reported twice.
    TprmValidateItem::Create(!caption.empty() && CaptionTaken(caption), TakenNameText, vkError, CaptionEdit);
    TprmValidateItem::Create(FormulaEdit->Text().empty(), EmptyFormulaText, vkError, FormulaEdit);
}

namespace prmEditCalcItem {

// Caption and Formula are both input and output, and stay untouched unless OK is chosen. Taken
// should leave out the edited item's own caption, or keeping it unchanged would be refused.
bool DoEditCalcItem(TprmCustomGrid* Grid, std::string& Caption, std::string& Formula,
                    const std::vector<std::string>& Taken) {
    auto* form = TprmForm::CreateModal<TprmEditCalcItemForm>();
    form->SetGrid(Grid);
    form->SetTakenCaptions(Taken);
    form->CaptionEdit->SetText(Caption);
    form->FormulaEdit->SetFormulaText(Formula);
    if (form->ShowModal() != mrOk) return false;
    Caption = form->CaptionEdit->Text();
    Formula = form->FormulaEdit->FormulaText();
    return true;
}

} // namespace prmEditCalcItem
