#include "framework/grids/prmDesignFormula.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmEnginesMsgs.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <algorithm>

namespace {

// Texts of the dialog.
const std::string CaptionText = "\u0645\u0639\u0627\u062f\u0644\u0629";                     // معادلة
const std::string VariablesText = "\u0627\u0644\u0645\u062a\u062d\u0648\u0644\u0627\u062a"; // المتحولات
const std::string FormulaText = "\u0627\u0644\u0645\u0639\u0627\u062f\u0644\u0629";         // المعادلة
const std::string ValueText = "\u0642\u064a\u0645\u0629";                                   // قيمة
const std::string ApplyText = "\u062a\u0637\u0628\u064a\u0642";                             // تطبيق
const std::string CloseText = "\u0627\u063a\u0644\u0627\u0642";                             // اغلاق
const std::string EnterValueText = "\u0627\u062f\u062e\u0644 \u0627\u0644\u0642\u064a\u0645\u0629"; // ادخل القيمة

// The layout, left to right; a right-to-left form mirrors it.
constexpr Integer FormWidth = 560;
constexpr Integer FormHeight = 416;
constexpr Integer ButtonLeft = 216;
constexpr Integer ButtonWidth = 36;
constexpr Integer ButtonHeight = 26;
constexpr Integer ButtonStep = 28;

} // namespace

// ---------------------------------------------------------------- the two lists

namespace prmDesignFormula {

void PaintCaption(TCanvas& Canvas, const TRect& Rect, const std::string& Caption) {
    Canvas.Brush().SetColor(clSilver);
    Canvas.FillRect(Rect);
    Canvas.Font().SetColor(clBlack);
    const Integer x = Rect.Left + (Rect.Width() - Canvas.TextWidth(Caption)) / 2;
    const Integer y = Rect.Top + (Rect.Height() - Canvas.TextHeight(Caption)) / 2;
    Canvas.SetTransparentText(true);
    Canvas.TextRect(Rect, x, y, Caption);
}

} // namespace prmDesignFormula

void TDesignFormulaVarList::DblClick() {
    TDesignFormulaCaptionedList<TprmListBox>::DblClick();
    if (OnAddVariable) OnAddVariable();
}

void TDesignFormulaVarList::KeyPress(std::string& Text) {
    if (Text == " ") {
        Text.clear();
        if (OnAddVariable) OnAddVariable();
        return;
    }
    TDesignFormulaCaptionedList<TprmListBox>::KeyPress(Text);
}

void TDesignFormulaItemList::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == tkKeys::VkDelete && Shift.Empty()) {
        Key = 0;
        if (OnDeleteItem) OnDeleteItem();
        return;
    }
    TDesignFormulaCaptionedList<TprmFormulaListBox>::KeyDown(Key, Shift);
}

// ---------------------------------------------------------------- the form

template <typename T> T* TDesignFormulaForm::Own(std::unique_ptr<T> Control, const std::string& Name) {
    T* raw = Control.get();
    raw->SetName(Name);
    raw->SetParent(this);
    FControls.push_back(std::move(Control));
    return raw;
}

TprmButton* TDesignFormulaForm::AddButton(const std::string& Name, TSignKind Sign, const std::string& Caption,
                                          std::function<void()> Click) {
    TprmButton* button = Own(std::make_unique<TprmButton>(), Name);
    button->SetSign(Sign);
    button->SetCaption(Caption);
    button->SetTabStop(false);
    button->OnClick = std::move(Click);
    return button;
}

TDesignFormulaForm::TDesignFormulaForm() : FFormula(rtl::New<TprmFormula>()) {
    SetName("DesignFormulaForm");
    SetCaption(CaptionText);
    SetBorderStyle(bsDialog);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetClientSize(FormWidth, FormHeight);
    FFormula->SetOnChanged([this](TObject*) { LoadData(); });

    FilterEdit = Own(std::make_unique<TprmEdit>(), "FilterEdit");
    FilterEdit->SetLabelStyle(elsNone);
    FilterEdit->SetAlignment(eaCenter);
    FilterEdit->Font().SetStyle({fsBold});
    FilterEdit->OnChange = [this] { LoadVariables(); };

    VarListBox = Own(rtl::New<TDesignFormulaVarList>(), "VarListBox");
    VarListBox->Caption = VariablesText;
    VarListBox->OnAddVariable = [this] { RegisterSelectedVariable(); };

    List = Own(rtl::New<TDesignFormulaItemList>(), "List");
    List->Caption = FormulaText;
    List->OnDeleteItem = [this] { DeleteItem(); };

    // The five operators share one handler and carry theirs in the Tag.
    opAddBtn = AddButton("opAddBtn", sinPlus, "", [this] { opAddBtnClick(opAddBtn); });
    opSubBtn = AddButton("opSubBtn", sinMinus, "", [this] { opAddBtnClick(opSubBtn); });
    opMulBtn = AddButton("opMulBtn", sinCross, "", [this] { opAddBtnClick(opMulBtn); });
    opDivBtn = AddButton("opDivBtn", sinDiv, "", [this] { opAddBtnClick(opDivBtn); });
    opModBtn = AddButton("opModBtn", sinNone, "%", [this] { opAddBtnClick(opModBtn); });
    const TprmOperator operators[] = {dopAdd, dopSub, dopMul, dopDiv, dopMod};
    TprmButton* operatorButtons[] = {opAddBtn, opSubBtn, opMulBtn, opDivBtn, opModBtn};
    for (size_t i = 0; i < std::size(operators); ++i)
        operatorButtons[i]->SetTag(operators[i]);
    opAddLevelBtn = AddButton("opAddLevelBtn", sinLeft, "", [this] { opAddLevelBtnClick(); });
    opSubLevelBtn = AddButton("opSubLevelBtn", sinRight, "", [this] { opSubLevelBtnClick(); });
    AddValueBtn = AddButton("AddValueBtn", sinNone, ValueText, [this] { AddValueBtnClick(); });
    ExchangeUpBtn = AddButton("ExchangeUpBtn", sinUp, "", [this] { ExchangeUpBtnClick(); });
    ExchangeDownBtn = AddButton("ExchangeDownBtn", sinDown, "", [this] { ExchangeDownBtnClick(); });
    DeleteItemBtn = AddButton("DeleteItemBtn", sinClose, "", [this] { DeleteItem(); });

    FormulaEdit = Own(std::make_unique<TprmEdit>(), "FormulaEdit");
    FormulaEdit->SetReadOnly(true);
    FormulaEdit->SetAlignment(eaCenter);
    FormulaEdit->SetTabStop(false);
    FormulaEdit->SetLabelStyle(elsLabel);
    FormulaEdit->SetLabelText(FormulaText);

    ApplyBtn = Own(std::make_unique<TprmImageButton>(), "ApplyBtn");
    ApplyBtn->SetCaption(ApplyText);
    ApplyBtn->SetModalResult(mrOk);
    ApplyBtn->Loaded();
    CloseBtn = Own(std::make_unique<TprmCloseBtn>(), "CloseBtn");
    CloseBtn->SetCaption(CloseText);
    CloseBtn->SetCancel(true);
    CloseBtn->Loaded();

    SetBiDiMode(bdRightToLeft);
    Arrange();
}

TDesignFormulaForm::~TDesignFormulaForm() {
    // The formula and the filter report to the controls: silence them first.
    FFormula->SetOnChanged(nullptr);
    FilterEdit->OnChange = nullptr;
}

void TDesignFormulaForm::Arrange() {
    const bool rtl = UseRightToLeftAlignment();
    const Integer width = ClientWidth();
    std::vector<std::pair<TControl*, TRect>> places = {
        {FilterEdit, {8, 8, 208, 30}},
        {VarListBox, {8, 34, 208, 334}},
        {List, {260, 8, FormWidth - 8, 334}},
        {FormulaEdit, {8, 344, FormWidth - 8, 368}},
        {ApplyBtn, {FormWidth - 184, 378, FormWidth - 96, 408}},
        {CloseBtn, {FormWidth - 92, 378, FormWidth - 8, 408}},
    };
    TprmButton* column[] = {opAddBtn,      opSubBtn,    opMulBtn,      opDivBtn,        opModBtn,     opAddLevelBtn,
                            opSubLevelBtn, AddValueBtn, ExchangeUpBtn, ExchangeDownBtn, DeleteItemBtn};
    Integer top = 34;
    for (TprmButton* button : column) {
        places.push_back({button, {ButtonLeft, top, ButtonLeft + ButtonWidth, top + ButtonHeight}});
        top += ButtonStep;
    }
    for (auto& [control, r] : places) {
        const Integer left = rtl ? width - r.Right : r.Left;
        control->SetBounds(left, r.Top, r.Width(), r.Height());
        // The filter is typed left to right whatever the form's direction.
        if (control != FilterEdit) control->SetBiDiMode(BiDiMode());
    }
    FilterEdit->SetBiDiMode(bdLeftToRight);
}

void TDesignFormulaForm::BiDiModeChanged() {
    TprmForm::BiDiModeChanged();
    if (FilterEdit) Arrange();
}

void TDesignFormulaForm::DoShow() {
    TprmForm::DoShow();
    LoadVariables();
}

TprmFormulaItem* TDesignFormulaForm::SelectedItem() const {
    return List->SelectedData();
}

void TDesignFormulaForm::LoadVariables() {
    VarListBox->Clear();
    const std::string filter = FilterEdit->Text();
    TprmFormulaVarItems& variables = FFormula->Variables();
    for (Int64 i = 0; i < variables.Count(); ++i) {
        TprmFormulaVarItem* variable = variables.Items(i);
        if (!filter.empty() && variable->Caption().find(filter) == std::string::npos) continue;
        VarListBox->Items()->Add(variable->Caption(), variable->Name(), 0, variable);
    }
}

void TDesignFormulaForm::LoadData() {
    Integer position = List->ItemIndex();
    {
        List->BeginUpdate();
        struct TEndUpdate {
            TprmCustomListBox& Box;
            ~TEndUpdate() { Box.EndUpdate(); }
        } endUpdate{*List};
        List->Clear();
        for (Integer i = 0; i < FFormula->Count(); ++i) {
            TprmFormulaItem* item = FFormula->Items(i);
            List->Items()->Add(item->DisplayText(), item->Name(), 0, item);
        }
    }
    if (position < 0 || position >= List->Count()) position = List->Count() - 1;
    List->SetItemIndex(position);
    ShowFormula();
}

void TDesignFormulaForm::ShowFormula() {
    FormulaEdit->SetText(FFormula->DisplayText());
}

void TDesignFormulaForm::RegisterSelectedVariable() {
    const TprmListItem* selected = VarListBox->Selected();
    if (selected == nullptr) return;
    FFormula->RegisterItem(selected->Name());
}

void TDesignFormulaForm::AddValueBtnClick() {
    std::string value = "0";
    if (prmEngines::MsgInput(value, EnterValueText) && !value.empty()) FFormula->RegisterFixed(value);
}

void TDesignFormulaForm::opAddBtnClick(TprmButton* Sender) {
    if (TprmFormulaItem* item = SelectedItem()) item->SetAction(TprmOperator(Sender->Tag()));
}

void TDesignFormulaForm::opAddLevelBtnClick() {
    if (TprmFormulaItem* item = SelectedItem()) item->IncLevel();
}

void TDesignFormulaForm::opSubLevelBtnClick() {
    if (TprmFormulaItem* item = SelectedItem()) item->DecLevel();
}

void TDesignFormulaForm::ExchangeUpBtnClick() {
    const Integer index = List->ItemIndex();
    TprmFormulaItem* item = SelectedItem();
    if (item != nullptr && item->MoveUp()) List->SetItemIndex(index - 1);
}

void TDesignFormulaForm::ExchangeDownBtnClick() {
    const Integer index = List->ItemIndex();
    TprmFormulaItem* item = SelectedItem();
    if (item != nullptr && item->MoveDown()) List->SetItemIndex(index + 1);
}

void TDesignFormulaForm::DeleteItem() {
    const Integer index = List->ItemIndex();
    if (SelectedItem() == nullptr) return;
    FFormula->Delete(index);
    if (List->Count() > 0) List->SetItemIndex(std::max(0, index - 1));
}

bool TDesignFormulaForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    if (List->Focused()) return TprmForm::PreviewKeyDown(Key, Shift);
    switch (Key) {
    case tkKeys::VkReturn:
        RegisterSelectedVariable();
        break; // and the key goes on
    case tkKeys::VkUp:
        if (VarListBox->ItemIndex() > 0) VarListBox->SetItemIndex(VarListBox->ItemIndex() - 1);
        return true;
    case tkKeys::VkDown:
        if (VarListBox->ItemIndex() < VarListBox->Count() - 1) VarListBox->SetItemIndex(VarListBox->ItemIndex() + 1);
        return true;
    default:
        break;
    }
    return TprmForm::PreviewKeyDown(Key, Shift);
}

namespace prmDesignFormula {

bool EditFormula(TprmFormula& Formula) {
    auto* form = TprmForm::CreateModal<TDesignFormulaForm>();
    form->GetFormula()->Assign(Formula);
    form->LoadData();
    if (form->ShowModal() != mrOk) return false;
    Formula.Assign(*form->GetFormula());
    return true;
}

} // namespace prmDesignFormula

namespace {

// The framework formula edit opens this designer: installed when the library
// loads (tests stand in for it through the same hook).
const bool gFormulaDesignerInstalled = [] {
    prmFormulaEditor::SetEditor([](TprmFormula& Formula) { return prmDesignFormula::EditFormula(Formula); });
    return true;
}();

} // namespace
