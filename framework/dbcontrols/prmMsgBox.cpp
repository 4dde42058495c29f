#include "framework/dbcontrols/prmMsgBox.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/sql/prmSQL.h"

#include "platform/os/osDesktop.h"

namespace {

std::shared_ptr<TprmMsgBox>& Box() {
    static std::shared_ptr<TprmMsgBox> box;
    return box;
}

} // namespace

std::string TprmMsgBox::ChoiceIconName(TMsgChoice vChoice) {
    std::string name = rtl::GetEnumName(rtl::TypeInfo<TMsgChoice>(), vChoice);
    return name.starts_with("mc") ? name.substr(2) : name;
}

std::unique_ptr<TButton> TprmMsgBox::CreateButton(TMsgChoice vChoice) {
    auto button = std::make_unique<TprmButton>();
    button->SetCaption(prmLangs::_("prim->" + rtl::GetEnumName(rtl::TypeInfo<TMsgChoice>(), vChoice)));
    TprmAppIcons* icons = prmEngines::AppRes()->Icons();
    button->SetImages(icons);
    button->SetImageIndex(prmEngines::AppRes()->GetIconIndex(ChoiceIconName(vChoice)));
    return button;
}

std::unique_ptr<TEdit> TprmMsgBox::CreateEdit() {
    auto edit = std::make_unique<TprmEdit>();
    edit->SetLabelStyle(elsNone);
    return edit;
}

namespace prmMsgBox {

TprmMsgBox* MsgBox() {
    return Box().get();
}

void InitMsgBox() {
    if (!Box()) Box() = TMsgBox::Create<TprmMsgBox>();
    if (prmSQL::CF_SQLITEM == 0) prmSQL::CF_SQLITEM = osDesktop::RegisterClipboardFormat("SQL Item");
}

} // namespace prmMsgBox

namespace {
// The unit's start-up when the library loads; the box goes when it unloads.
const bool gStarted = (prmMsgBox::InitMsgBox(), true);
} // namespace
