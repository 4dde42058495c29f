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

namespace {

// What a framework form without a class-level declaration offers: its
// EnumPrivileges is a virtual of the form (its rights may hang on a base
// screen's, or on the firm's data, as a price kind per row), so one form of
// the class is made, never shown, asked and freed. A form that cannot be
// made offers nothing more, and the seed keeps its other privileges.
void AskAFormOfTheClass(const TFormClass& vFormClass, TSeedItem* vSeed, TCustomPrivileges* vItems) {
    try {
        const std::unique_ptr<TCustomForm> form = vFormClass.Make();
        if (auto* framework = dynamic_cast<TprmForm*>(form.get())) framework->EnumPrivileges(vSeed, vItems);
    } catch (const std::exception&) {
        // Asked from the rights editor: the screen's own rights are not
        // offered, and the editor goes on with the other entries.
    }
}

} // namespace

void TprmFormSeed::DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) {
    TFormSeed::DoEnumPrivileges(vSeed, vItems);
    if (!FormClass() || vItems == nullptr) return;
    TFormPrivilegesProc enumPrivileges;
    if (!prmCtrlsSeeds::FindFormClass(FormClass().Type, enumPrivileges)) return;
    if (enumPrivileges)
        enumPrivileges(vSeed, vItems);
    else
        AskAFormOfTheClass(FormClass(), vSeed, vItems);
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
