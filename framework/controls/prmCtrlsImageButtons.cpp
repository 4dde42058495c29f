#include "framework/controls/prmCtrlsImageButtons.h"

#include "framework/engines/prmEnginesCaches.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

std::string TprmImageButton::GetIconName() const {
    const std::string& name = Name();
    constexpr std::string_view suffix = "Btn";
    if (name.size() >= suffix.size() && rtl::SameText(name.substr(name.size() - suffix.size()), suffix))
        return name.substr(0, name.size() - suffix.size());
    return name;
}

void TprmImageButton::Loaded() {
    TprmButton::Loaded();
    if (ComponentState().Contains(csDesigning)) return;
    if (!Name().empty() && Name()[0] == '_') return;
    TprmAppResources* resources = prmEngines::AppRes();
    SetImages(resources->Icons());
    SetImageIndex(resources->FindIconIndex(GetIconName(), ""));
}

void TprmCloseBtn::Click() {
    TprmImageButton::Click();
    if (TCustomForm* form = TCustomForm::GetParentForm(this)) form->Close();
}
