#include "framework/controls/prmCtrlsSeeds.h"

#include "platform/rtl/rtlUnicode.h"

#include <map>

namespace {
constexpr Word VkEscape = 0x1B;
} // namespace

namespace prmCtrlsSeeds {

namespace {
std::map<std::type_index, TFormPrivilegesProc>& FormClasses() {
    static std::map<std::type_index, TFormPrivilegesProc> classes;
    return classes;
}
} // namespace

void RegisterFormClass(std::type_index vType, TFormPrivilegesProc vEnumPrivileges) {
    FormClasses()[vType] = std::move(vEnumPrivileges);
}

bool FindFormClass(std::type_index vType, TFormPrivilegesProc& vEnumPrivileges) {
    const auto found = FormClasses().find(vType);
    if (found == FormClasses().end()) return false;
    vEnumPrivileges = found->second;
    return true;
}

} // namespace prmCtrlsSeeds

// ---------------------------------------------------------------- seeds

void TprmFormSeed::DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) {
    TFormSeed::DoEnumPrivileges(vSeed, vItems);
    if (!FormClass()) return;
    TFormPrivilegesProc enumPrivileges;
    if (prmCtrlsSeeds::FindFormClass(FormClass().Type, enumPrivileges) && enumPrivileges) enumPrivileges(vSeed, vItems);
}

TprmSingleFormSeed::TprmSingleFormSeed(std::string vName) : TprmFormSeed(std::move(vName)) {
    SetIsSingle(true);
}

TprmSingleFormSeed::TprmSingleFormSeed(std::string vName, TFormClass vFormClass)
    : TprmFormSeed(std::move(vName), std::move(vFormClass)) {
    SetIsSingle(true);
}

// ---------------------------------------------------------------- frame

void TprmFrame::FlipChildren(bool AllLevels) {
    TFrame::FlipChildren(AllLevels);
    prmCtrls::FlipControls(this);
}

// ---------------------------------------------------------------- text dialog

TprmEditTextForm::TprmEditTextForm() {
    SetCaption("تعديل نص");
    SetClientSize(572, 373);
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetColor(clWindow);
    Font().SetName("Tahoma");
    Font().SetHeight(-11);
    SetKeyPreview(true);
    SetPosition(poMainFormCenter);
    SetCloseAction(caFree);

    Memo.SetParent(this);
    Memo.SetBounds(0, 0, 572, 336);
    Memo.SetAnchors({akLeft, akTop, akRight, akBottom});
    Memo.SetBiDiMode(bdRightToLeft);

    CloseBtn.SetParent(this);
    CloseBtn.SetBounds(384, 341, 90, 28);
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetCancel(true);
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetAnchors({akRight, akBottom});

    OkBtn.SetParent(this);
    OkBtn.SetBounds(480, 341, 90, 28);
    OkBtn.SetCaption("موافق");
    OkBtn.SetDefault(true);
    OkBtn.SetModalResult(mrOk);
    OkBtn.SetAnchors({akRight, akBottom});
}

TprmEditTextForm::~TprmEditTextForm() {
    // The buttons go before the form: its default and cancel marks too.
    SetDefaultButton(nullptr);
    SetCancelButton(nullptr);
}

void TprmEditTextForm::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VkEscape) {
        SetModalResult(mrCancel);
        Key = 0;
        return;
    }
    TprmForm::KeyDown(Key, Shift);
}

namespace prmEditText {

bool DoEditText(std::string& Text) {
    auto* form = TprmForm::CreateAs<TprmEditTextForm>(cfsModal);
    form->Memo.SetText(Text);
    form->Memo.SetSelStart(Integer(rtl::Utf16Length(form->Memo.Text())));
    if (form->Memo.Widget()) form->Memo.Widget()->setFocus();
    // The form frees itself once it closes.
    if (form->ShowModal() != mrOk) return false;
    Text = form->Memo.Text();
    return true;
}

} // namespace prmEditText
