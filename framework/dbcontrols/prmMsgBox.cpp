#include "framework/dbcontrols/prmMsgBox.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/dbcontrols/prmTBXMainForm.h"
#include "framework/grids/prmTypedColumns.h"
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

void PrepareMsgBox() {
    // Streamed grids create the typed-value column by its class name; the
    // grid's own classes stay first whichever unit starts first.
    prmGrids::RegisterColumnGrid({prmGrids::ColumnClassOf<TprmStdColumn>(), prmGrids::ColumnClassOf<TprmDrawColumn>()});
    prmGrids::RegisterColumnGrid({prmGrids::ColumnClassOf<TprmTypedColumn>()});
    prmEngines::PopupMenuClass = prmTBXMainForm::TBXPopupMenuClass();
    if (!Box()) Box() = std::make_shared<TprmMsgBox>();
    if (prmSQL::CF_SQLITEM == 0) prmSQL::CF_SQLITEM = osDesktop::RegisterClipboardFormat("SQL Item");
}

void InitMsgBox() {
    PrepareMsgBox();
    TMsgBoxer* boxer = prmClasses::MsgBox();
    if (!boxer->MsgBoxer()) boxer->SetMsgBoxer(Box());
}

} // namespace prmMsgBox

namespace {
// When the library loads: the box is made and the format registered; the
// box answers messages once the program's start-up installs it.
const bool gStarted = (prmMsgBox::PrepareMsgBox(), true);
} // namespace
