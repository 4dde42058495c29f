// The application keys of the ERP's main window base: part of the unit vqClasses.

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsProcesses.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkAppEvents.h"

namespace {

constexpr Word VK_F1 = 0x70;
constexpr Word VK_F11 = 0x7A;

// The topic of a form's help page: the name the form gives through
// IHelpSupport, else its class name without the first letter.
std::string HelpTopic(TCustomForm* vForm) {
    if (vForm == nullptr) return {};
    if (auto* help = dynamic_cast<IHelpSupport*>(vForm)) return help->GetHelpFileName();
    const std::string name = vForm->ClassName();
    return name.empty() ? name : name.substr(1);
}

std::string HelpLanguage() {
    const TprmLangs* langs = prmLangs::Langs();
    const TprmLanguage* current = langs != nullptr ? langs->Current() : nullptr;
    return current != nullptr && !current->LangCode().empty() ? current->LangCode() : std::string("ar");
}

} // namespace

void TvqMainForm::DoProcessAppShortCut(TShiftState vShift, Word vKey, bool& Handled) {
    TprmTBXMainForm::DoProcessAppShortCut(vShift, vKey, Handled);
    if (Handled) return;
    TCustomForm* active = tkAppEvents::ActiveForm();
    if (vKey == VK_F1) {
        // The help page opens beside whatever else handles F1.
        const std::string address = vqClasses::HelpAddress(active);
        if (address.empty())
            prmClasses::LogWriteln("No help site: the option " + std::string(vqClasses::HelpSiteOption) + " is empty");
        else if (const vqClasses::THelpOpener& open = vqClasses::HelpOpenerHook())
            open(address);
        return;
    }
    auto* reports = dynamic_cast<IReportSupport*>(active);
    if (reports == nullptr || vKey != VK_F11) return;
    if (vShift == TShiftState{}) {
        reports->BrowseReport();
        Handled = true;
    } else if (vShift == TShiftState{ssCtrl}) {
        reports->DesignReport();
        Handled = true;
    } else if (vShift == TShiftState{ssShift}) {
        reports->PrintReport();
        Handled = true;
    }
}

namespace vqClasses {

std::string HelpAddress(TCustomForm* vForm) {
    const std::string base = prmEngines::OptionManager()->GetOption(std::string(HelpSiteOption))->AsString();
    if (base.empty()) return {};
    return base + HelpLanguage() + "/help/" + rtl::LowerCase(HelpTopic(vForm));
}

THelpOpener& HelpOpenerHook() {
    static THelpOpener opener = [](const std::string& Address) { prmUtils::ShellFile(Address); };
    return opener;
}

} // namespace vqClasses
