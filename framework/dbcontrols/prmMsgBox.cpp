/*
 * Builds the buttons and the input edit of the framework's message dialogs and holds the one
 * shared box that makes them. The enum name of a choice leads to both its icon and its translated
 * caption, with a fixed Arabic and English table behind the translation. PrepareMsgBox runs while
 * the library loads and makes the box; InitMsgBox repeats that step harmlessly and then hands the
 * box to the message boxer.
 */
#include "framework/dbcontrols/prmMsgBox.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/dbcontrols/prmTBXMainForm.h"
#include "framework/grids/prmTypedColumns.h"
#include "framework/sql/prmSQL.h"

#include "platform/os/osDesktop.h"

namespace {

// A local static is built on first use, so the load-time call through gStarted finds it ready
// whatever the order of static initialisation. It is returned by reference so that PrepareMsgBox
// can fill it.
std::shared_ptr<TprmMsgBox>& Box() {
    static std::shared_ptr<TprmMsgBox> box;
    return box;
}

} // namespace

std::string TprmMsgBox::ChoiceIconName(TMsgChoice vChoice) {
    std::string name = rtl::GetEnumName(rtl::TypeInfo<TMsgChoice>(), vChoice);
    // "mcYes" gives "Yes"; a name without the prefix is returned whole.
    return name.starts_with("mc") ? name.substr(2) : name;
}

namespace {

struct TChoiceCaptions {
    const char* Arabic;
    const char* English;
};

// In TMsgChoice order.
constexpr TChoiceCaptions cChoiceCaptions[] = {
    {"نعم", "Yes"},           {"لا", "No"},
    {"موافق", "OK"},          {"إلغاء", "Cancel"},
    {"إيقاف", "Abort"},       {"إعادة المحاولة", "Retry"},
    {"تجاهل", "Ignore"},      {"الكل", "All"},
    {"لا للكل", "No to All"}, {"نعم للكل", "Yes to All"},
    {"مساعدة", "Help"},
};
// StandardCaption indexes the table without a range check, so the row count (11) must equal mcHelp
// + 1.
static_assert(std::size(cChoiceCaptions) == mcHelp + 1);

bool IsArabic(const TprmLanguage& vLanguage) {
    // The primary language of a Windows language id: Arabic is 1.
    return (vLanguage.LangID() & 0x3FF) == 0x01;
}

} // namespace

std::string TprmMsgBox::StandardCaption(TMsgChoice vChoice, bool vArabic) {
    const TChoiceCaptions& captions = cChoiceCaptions[vChoice];
    return vArabic ? captions.Arabic : captions.English;
}

std::string TprmMsgBox::ChoiceCaption(TMsgChoice vChoice) {
    TprmLangs* store = prmLangs::Langs();
    const TprmLanguage* current = store != nullptr ? store->Current() : nullptr;
    if (current == nullptr) return StandardCaption(vChoice, true);
    // The key keeps the prefix, as in "prim->mcYes", unlike the icon name.
    std::string translated = store->Translate("prim->" + rtl::GetEnumName(rtl::TypeInfo<TMsgChoice>(), vChoice));
    return translated.empty() ? StandardCaption(vChoice, IsArabic(*current)) : translated;
}

std::unique_ptr<TButton> TprmMsgBox::CreateButton(TMsgChoice vChoice) {
    auto button = std::make_unique<TprmButton>();
    button->SetCaption(ChoiceCaption(vChoice));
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
    // Zero means not registered yet, so repeated calls keep the first number.
    if (prmSQL::CF_SQLITEM == 0) prmSQL::CF_SQLITEM = osDesktop::RegisterClipboardFormat("SQL Item");
}

void InitMsgBox() {
    PrepareMsgBox();
    TMsgBoxer* boxer = prmClasses::MsgBox();
    // A box installed earlier stays; otherwise the boxer shares ownership with the static.
    if (!boxer->MsgBoxer()) boxer->SetMsgBoxer(Box());
}

} // namespace prmMsgBox

namespace {
// When the library loads: the box is made and the format registered; the
// box answers messages once the program's start-up installs it.
const bool gStarted = (prmMsgBox::PrepareMsgBox(), true);
} // namespace
