#include "framework/engines/prmEngines.h"

// --- TPrivilege --------------------------------------------------------------------------------

TPrivilege::TPrivilege(std::string vName, std::string vGroup, std::string vTitle)
    : FGroup(std::move(vGroup)), FItems(std::make_unique<TCustomPrivileges>(false)), FName(std::move(vName)),
      FTitle(std::move(vTitle)) {}

TPrivilege::~TPrivilege() = default;

TPrivilege* TPrivilege::Create(TCustomPrivileges* vPrivileges, const std::string& vName, const std::string& vGroup,
                               const std::string& vTitle) {
    auto made = rtl::New<TPrivilege>(vName, vGroup, vTitle);
    TPrivilege* privilege = made.get();
    vPrivileges->Add(std::move(made));
    if (!vGroup.empty()) vPrivileges->ForceName(vGroup)->Items()->Add(privilege);
    return privilege;
}

TPrivilege* TPrivilege::Create(const std::string& vName, const std::string& vGroup, const std::string& vTitle) {
    return Create(prmEngines::Privileges(), vName, vGroup, vTitle);
}

std::string TPrivilege::GetTitle() const {
    return FTitle.empty() ? prmEngines::GrantTitle(FName) : FTitle;
}

void TPrivilege::CloneItems(TCustomPrivileges* vTo) const {
    for (const TPrivilege* member : *FItems)
        TPrivilege::Create(vTo, member->Name(), {}, member->OwnTitle());
}

// --- TCustomPrivileges -------------------------------------------------------------------------

void TCustomPrivileges::CreateItems(const std::vector<std::string>& vItems) {
    for (const std::string& name : vItems)
        TPrivilege::Create(this, name);
}

TPrivilege* TCustomPrivileges::Find(const std::string& vName) const {
    for (TPrivilege* privilege : *this)
        if (privilege->Name() == vName) return privilege;
    return nullptr;
}

TPrivilege* TCustomPrivileges::ForceName(const std::string& vName) {
    if (TPrivilege* found = Find(vName)) return found;
    return TPrivilege::Create(this, vName);
}

// --- TPrivileges -------------------------------------------------------------------------------

void TPrivileges::Add(const std::string& vName) {
    if (Find(vName) == nullptr) TPrivilege::Create(this, vName);
}

void TPrivileges::Join(const std::string& vGroup, const std::string& vName) {
    if (TPrivilege* existing = Find(vName))
        ForceName(vGroup)->Items()->Add(existing);
    else
        TPrivilege::Create(this, vName, vGroup);
}

// --- the unit's routines -----------------------------------------------------------------------

namespace prmEngines {

TPrivileges* Privileges() {
    return RegistryObject<TPrivileges>(TEngineRegistry::Privileges);
}

std::string GrantTitle(const std::string& vName) {
    return GrantTitle(vName, prmLangs::Langs());
}

std::string GrantTitle(const std::string& vName, TprmLangs* vStore) {
    if (vStore == nullptr) return vName;
    const std::string id = "grants->" + vName;
    std::string title = vStore->Translate(id);
    if (!title.empty()) return title;
    vStore->WriteTranslate(id, vName);
    return vName;
}

} // namespace prmEngines
