#include "framework/engines/prmEngines.h"

#include "framework/objects/prmStrings.h"
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>

// --- TprmCustomOption -----------------------------------------------------------------------

TprmCustomOption::TprmCustomOption(const std::string& vGroup, const std::string& vName, const std::string& vCaption)
    : TprmCustomOption(vGroup, vName, vCaption, std::shared_ptr<IMiscParams>()) {}

TprmCustomOption::TprmCustomOption(const std::string& vGroup, const std::string& vName, const std::string& vCaption,
                                   const std::vector<std::string>& Keys, const std::vector<TValue>& Values)
    : TprmCustomOption(vGroup, vName, vCaption, prmClasses::MakeParams(Keys, Values)) {}

TprmCustomOption::TprmCustomOption(const std::string& vGroup, const std::string& vName, const std::string& vCaption,
                                   const std::shared_ptr<IMiscParams>& vParams)
    : FCaption(vCaption), FGroup(vGroup), FName(vName) {
    Init(vParams);
}

TprmCustomOption::~TprmCustomOption() = default;

void TprmCustomOption::Init(const std::shared_ptr<IMiscParams>& vParams) {
    FParams = prmClasses::MakeParams();
    FParams->Merge(vParams.get());
    FHint = FParams->GetParam("Hint")->GetAsString();
    FInternal = FParams->GetParam("Internal")->GetAsBoolean();
    FMaxWidth = FParams->GetParam("MaxWidth")->GetAsInteger();
    if (!FParams->IsEmpty("Default")) {
        FDefault = FParams->GetParam("Default")->GetAsString();
        FValue = FDefault;
    }
}

void TprmCustomOption::SetValue(const std::string& Value) {
    if (Value == FValue) return;
    FValue = Value;
    DoValueChanged(FValue);
}

// An empty or unreadable value falls back to the default read the same way.
bool TprmCustomOption::GetAsBoolean() const {
    return prmStrings::StrToBoolEx(FValue, prmStrings::StrToBoolEx(FDefault, false));
}

Currency TprmCustomOption::GetAsCurrency() const {
    return prmStrings::StrToCurrEx(FValue, prmStrings::StrToCurrEx(FDefault, Currency()));
}

TDateTime TprmCustomOption::GetAsDateTime() const {
    return TDateTime(prmStrings::StrToFloatEx(FValue, prmStrings::StrToFloatEx(FDefault, 0)));
}

Integer TprmCustomOption::GetAsInteger() const {
    return rtl::StrToIntDef(FValue, rtl::StrToIntDef(FDefault, 0));
}

bool TprmCustomOption::IsChanged() const {
    return ControlCreated() && GetControlValue() != GetAsString();
}

void TprmCustomOption::DoSave() {
    FValue = GetControlValue();
}

void TprmCustomOption::Save() {
    if (IsChanged()) DoSave();
    FreeControl();
}

void TprmCustomOption::Cancel() {
    FreeControl();
}

void TprmCustomOption::SetControl(std::unique_ptr<TWinControl> Value) {
    FControl = std::move(Value);
}

void TprmCustomOption::FreeControl() {
    FControl.reset();
}

TWinControl* TprmCustomOption::GetWinControl() {
    if (FControl) return FControl.get();
    const TOptionControlClass make = ControlClass();
    if (!make) return nullptr;
    FControl = make();
    FControl->Loaded();
    FControl->SetName(FName);
    FControl->SetTagObject(this);
    try {
        DoUpdateControlValue();
    } catch (...) {
        // The control keeps what it was made with.
    }
    return FControl.get();
}

Integer TprmCustomOption::ScaleValue(Integer v) const {
    const TApplication* application = Application();
    const TCustomForm* main = application ? application->MainForm() : nullptr;
    return main ? tkGraphics::MulDiv(v, main->CurrentPPI(), 96) : v;
}

Integer TprmCustomOption::DefEditLabelWidth() const {
    const Integer width = FParams->IsExist("LabelWidth") ? FParams->GetParam("LabelWidth")->GetAsInteger() : 0;
    return ScaleValue(width == 0 ? 90 : width);
}

bool TprmCustomOption::UseEncryption() const {
    return FParams->IsExist("UseEncryption") && FParams->GetParam("UseEncryption")->GetAsBoolean();
}

// --- TprmInternalOption ---------------------------------------------------------------------

namespace {

std::vector<std::string> WithInternalKeys(std::vector<std::string> Keys) {
    Keys.push_back("Default");
    Keys.push_back("Internal");
    return Keys;
}

// The values padded to the keys, so that the two added pairs stay paired.
std::vector<TValue> WithInternalValues(const std::vector<std::string>& Keys, std::vector<TValue> Values,
                                       const std::string& vDefault) {
    Values.resize(Keys.size(), TValue::From<std::string>(""));
    Values.push_back(TValue::From<std::string>(vDefault));
    Values.push_back(TValue::From<bool>(true));
    return Values;
}

} // namespace

TprmInternalOption::TprmInternalOption(const std::string& vGroup, const std::string& vName, const std::string& vDefault)
    : TprmInternalOption(vGroup, vName, vDefault, {}, {}) {}

TprmInternalOption::TprmInternalOption(const std::string& vGroup, const std::string& vName, const std::string& vDefault,
                                       const std::vector<std::string>& Keys, const std::vector<TValue>& Values)
    : TprmCustomOption(vGroup, vName, "", WithInternalKeys(Keys), WithInternalValues(Keys, Values, vDefault)) {}

// --- TprmOptionsGroup -----------------------------------------------------------------------

TprmOptionsGroup::TprmOptionsGroup(const std::string& vName, const std::string& vCaption, const std::string& vParent)
    : FCaption(vCaption), FName(vName), FParent(vParent) {}

void TprmOptionsGroup::RegisterGroup(std::unique_ptr<TprmOptionsGroup> Self) {
    prmEngines::OptionManager()->Groups().Add(std::move(Self));
}

void TprmOptionsGroup::Load() {
    for (TprmCustomOption* option : *prmEngines::OptionManager())
        if (option->Group() == FName) option->SetValue("");
    DoLoad();
}

void TprmOptionsGroup::Save() {
    std::unique_ptr<TVQLOptionsItems> items = EnumOptions();
    DoSaveItems(*items);
}

void TprmOptionsGroup::EnumOptions(TVQLOptionsItems& vItems) const {
    const TprmOptionManager* manager = prmEngines::OptionManager();
    for (const TprmCustomOption* option : *manager)
        if (rtl::SameText(option->Group(), FName)) vItems.RegisterOption(*option);
    for (const TprmOptionsGroup* group : manager->Groups())
        if (group != this && rtl::SameText(group->Parent(), FName)) group->EnumOptions(vItems);
}

std::unique_ptr<TVQLOptionsItems> TprmOptionsGroup::EnumOptions() const {
    auto items = rtl::New<TVQLOptionsItems>();
    EnumOptions(*items);
    return items;
}

// --- TprmOptionsGroups ----------------------------------------------------------------------

TprmOptionsGroup* TprmOptionsGroups::Add(const std::string& vName, const std::string& vCaption,
                                         const std::string& vParent) {
    auto group = rtl::New<TprmOptionsGroup>(vName, vCaption, vParent);
    TprmOptionsGroup* raw = group.get();
    Add(std::move(group));
    return raw;
}

TprmOptionsGroup* TprmOptionsGroups::Find(const std::string& vName) const {
    for (TprmOptionsGroup* group : *this)
        if (rtl::SameText(group->Name(), vName)) return group;
    return nullptr;
}

// --- TprmOptionManager ----------------------------------------------------------------------

TprmOptionManager::TprmOptionManager()
    : TkvObjectList<TprmCustomOption>(true), FGroups(rtl::New<TprmOptionsGroups>()),
      FDef(rtl::New<TprmDefaultOption>("", "Def", "Def", std::vector<std::string>{"Internal"},
                                       std::vector<TValue>{TValue::From<bool>(true)})) {}

TprmOptionManager::~TprmOptionManager() {
    Clear();
}

void TprmOptionManager::Created() {
    TkvObjectList<TprmCustomOption>::Created();
    InitOptions();
}

TprmCustomOption* TprmOptionManager::GetOption(const std::string& vName) const {
    for (TprmCustomOption* option : *this)
        if (rtl::SameText(option->Name(), vName)) return option;
    return FDef.get();
}

std::vector<std::string> TprmOptionManager::EnumOptions(const std::vector<std::string>& vNames) const {
    std::vector<std::string> texts;
    texts.reserve(vNames.size());
    for (const std::string& name : vNames)
        texts.push_back(GetOption(name)->AsString());
    return texts;
}

void TprmOptionManager::LoadFromItems(const TVQLOptionsItems& vItems) {
    for (Integer i = 0; i < vItems.Count(); ++i) {
        const TVQLOptionsItem* item = vItems.Items(i);
        TprmCustomOption* option = GetOption(item->Name());
        if (!option->UseEncryption()) {
            option->SetValue(item->Value());
            continue;
        }
        try {
            option->SetValue(prmClasses::prmTextDecrypt(item->Value()));
        } catch (const ECipherException& e) {
            // A changed value, or one stored under another key, leaves the option as it is.
            prmClasses::LogWriteln("Cannot read option \"" + item->Name() + "\": " + e.what());
        }
    }
}

void TprmOptionManager::LoadGroup(const std::string& vName) {
    if (TprmOptionsGroup* group = FGroups->Find(vName)) group->Load();
}

void TprmOptionManager::Save(const std::string& vGroup) {
    if (TprmOptionsGroup* group = FGroups->Find(vGroup)) group->Save();
}

void TprmOptionManager::Save() {
    for (TprmCustomOption* option : *this)
        option->Save();
    for (TprmOptionsGroup* group : *FGroups)
        if (group->Parent().empty()) SaveTree(group);
}

void TprmOptionManager::SaveTree(TprmOptionsGroup* vGroup) {
    if (!vGroup->Enabled()) return;
    vGroup->Save();
    for (TprmOptionsGroup* child : *FGroups)
        if (child != vGroup && rtl::SameText(child->Parent(), vGroup->Name())) SaveTree(child);
}

void TprmOptionManager::Cancel() {
    for (TprmCustomOption* option : *this)
        option->Cancel();
}

bool TprmOptionManager::Changed() const {
    for (const TprmCustomOption* option : *this)
        if (option->Changed()) return true;
    return false;
}

// One row per option of the group that is not internal and has a control,
// inside an 8-pixel margin, rows of 23 pixels scaled to the parent: the
// control spans the row, or only MaxWidth (scaled) of it from the reading
// side, anchored there. Rows never wrap or scroll.
void TprmOptionManager::CreateControls(TWinControl* vParent, const std::string& vGroup) {
    if (vGroup.empty() || !vParent) return;
    constexpr Integer Margin = 8;
    // Window coordinates, which is where children are placed.
    const TRect client = vParent->ClientRectInWindow();
    const TRect area{client.Left + Margin, client.Top + Margin, client.Right - Margin, client.Bottom - Margin};
    const Integer ppi = vParent->CurrentPPI();
    const Integer rowHeight = tkGraphics::MulDiv(23, ppi, 96);
    const bool rightToLeft = vParent->UseRightToLeftAlignment();
    Integer top = area.Top;
    for (TprmCustomOption* option : *this) {
        if (option->Internal() || !rtl::SameText(option->Group(), vGroup)) continue;
        TWinControl* control = option->GetWinControl();
        if (!control) continue;
        TRect row{area.Left, top, area.Right, top};
        const Integer maxWidth = tkGraphics::MulDiv(option->MaxWidth(), ppi, 96);
        const bool narrower = option->MaxWidth() != 0 && row.Width() > maxWidth;
        if (rightToLeft && narrower) row.Left = row.Right - maxWidth;
        if (!rightToLeft && narrower) row.Right = row.Left + maxWidth;
        control->SetParent(vParent);
        control->SetBiDiMode(vParent->BiDiMode());
        const bool customHeight = option->Params()->IsExist("CustomHeight") &&
                                  option->Params()->GetParam("CustomHeight")->GetAsBoolean();
        row.Bottom = top + (customHeight ? control->Height() : rowHeight);
        control->SetBounds(row.Left, row.Top, row.Width(), row.Height());
        control->SetAnchors(rightToLeft ? TAnchors{akTop, akRight} : TAnchors{akLeft, akTop});
        control->SetVisible(true);
        top = row.Bottom + 1;
    }
}

std::string TprmOptionManager::Path(const std::string& vName) const {
    const TprmOptionsGroup* group = FGroups->Find(vName);
    if (group == nullptr) return vName;
    std::string path = group->Caption();
    // A parent chain that loops back ends at the first group met again.
    std::vector<const TprmOptionsGroup*> visited{group};
    while (!group->Parent().empty()) {
        group = FGroups->Find(group->Parent());
        if (group == nullptr || std::find(visited.begin(), visited.end(), group) != visited.end()) break;
        visited.push_back(group);
        path = group->Caption() + " -> " + path;
    }
    return path;
}

// --- the stored form ------------------------------------------------------------------------

const TPropTable TVQLOptionsItem::Table{"TVQLOptionsItem",
                                        nullptr,
                                        {rtl::MakeProp("Name", &TVQLOptionsItem::Name, &TVQLOptionsItem::SetName),
                                         rtl::MakeProp("Value", &TVQLOptionsItem::Value, &TVQLOptionsItem::SetValue)},
                                        {}};

TVQLOptionsItem* TVQLOptionsItems::Find(const std::string& vName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

TVQLOptionsItem* TVQLOptionsItems::RegisterOption(const std::string& AName, const std::string& AValue) {
    TVQLOptionsItem* item = Find(AName);
    if (item == nullptr) {
        auto made = rtl::New<TVQLOptionsItem>();
        made->SetName(AName);
        item = made.get();
        Add(std::move(made));
    }
    item->SetValue(AValue);
    return item;
}

TVQLOptionsItem* TVQLOptionsItems::RegisterOption(const TprmCustomOption& vOption) {
    const std::string text = vOption.AsString();
    return RegisterOption(vOption.Name(), vOption.UseEncryption() ? prmClasses::prmTextEncrypt(text) : text);
}

TVQLOptionsItem* TVQLOptionsItems::Options(const std::string& vName) {
    if (TVQLOptionsItem* item = Find(vName)) return item;
    return RegisterOption(vName, "");
}

std::unique_ptr<TVQLItem> TVQLOptionsItems::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TVQLOptionsItem>();
}

namespace {
TPropTableRegistrar optionsItemTable(&TVQLOptionsItem::Table);
} // namespace

namespace prmEngines {

TprmOptionManager* OptionManager() {
    return RegistryObject<TprmOptionManager>(TEngineRegistry::OptionManager);
}

} // namespace prmEngines
