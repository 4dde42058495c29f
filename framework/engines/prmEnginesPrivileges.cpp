#include "framework/engines/prmEngines.h"

#include "platform/rtl/rtlUnicode.h"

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

// --- grants ----------------------------------------------------------------------------------

const TTypeInfo* RttiEnumTypeInfo(TGrantSecurity) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TGrantSecurity", {"gsDeny", "gsNone", "gsAllow"});
    return &info;
}

// No declared default: the decision is always written.
const TPropTable TGrantItem::Table{"TGrantItem",
                                   nullptr,
                                   {rtl::MakeProp("Name", &TGrantItem::Name, &TGrantItem::SetName),
                                    rtl::MakeProp("Security", &TGrantItem::Security, &TGrantItem::SetSecurity)},
                                   {}};

namespace {

TPropTableRegistrar grantItemTable(&TGrantItem::Table);

std::string GrantKey(const std::string& vName) {
    return rtl::LowerCase(vName);
}

bool IsGrantSecurity(Int64 Value) {
    return Value >= gsDeny && Value <= gsAllow;
}

} // namespace

void TGrantItem::SetSecurity(TGrantSecurity Value) {
    FSecurity = IsGrantSecurity(Value) ? Value : gsDeny;
}

TGrantItem* TGrantsHashList::Find(const std::string& vName) const {
    const auto found = FItems.find(GrantKey(vName));
    return found == FItems.end() ? nullptr : found->second;
}

TGrantSecurity TGrantsHashList::Security(const std::string& vName) const {
    const TGrantItem* item = Find(vName);
    return item ? item->Security() : gsDeny;
}

void TGrantsHashList::Add(TGrantItem* Item) {
    FItems[GrantKey(Item->Name())] = Item;
}

void TGrantsHashList::Remove(const TGrantItem* Item) {
    const auto found = FItems.find(GrantKey(Item->Name()));
    if (found != FItems.end() && found->second == Item) FItems.erase(found);
}

// The descendant's Removing is gone by the time the base list frees its items.
TBaseGrants::~TBaseGrants() {
    Clear();
}

TGrantSecurity TBaseGrants::GetSecurity(const std::string& vName) const {
    if (IsAdmin()) return gsAllow;
    return FHash.Security(vName);
}

void TBaseGrants::SetSecurity(const std::string& vName, TGrantSecurity Value) {
    TGrantItem* item = Find(vName);
    if (item == nullptr) {
        auto made = rtl::New<TGrantItem>(vName, Value);
        item = made.get();
        // A borrowing list (Enum) has no owner for a new item.
        if (!OwnsObjects())
            throw EprmException("Cannot add the grant \"" + vName + "\": the list does not own its items");
        Add(std::move(made));
    }
    item->SetSecurity(Value);
    DoChanged();
}

bool TBaseGrants::IsAllow(const std::string& vPrivilege) const {
    return IsAdmin() || GetSecurity(vPrivilege) == gsAllow;
}

bool TBaseGrants::IsAllow(const std::string& vSeedName, const std::string& vPrivilege) const {
    if (IsAdmin()) return true;
    if (const TGrantItem* item = Find(vPrivilege); item != nullptr && item->Security() != gsAllow) return false;
    return GetSecurity(vSeedName + "." + vPrivilege) == gsAllow;
}

void TBaseGrants::EndUpdate() {
    FIsUpdating = false;
    DoChanged();
}

void TBaseGrants::DoChanged() {
    if (!FIsUpdating && FOnChanged) FOnChanged(this);
}

std::unique_ptr<TBaseGrants> TBaseGrants::Enum(const std::string& vStart) const {
    std::unique_ptr<TBaseGrants> list = NewInstance(false);
    if (IsAdmin()) return list;
    for (TGrantItem* item : *this)
        if (item->Name().starts_with(vStart)) list->Add(item);
    return list;
}

std::string TBaseGrants::EnumText(const std::string& vStart) const {
    return Enum(vStart)->GetAsString();
}

std::unique_ptr<TJSONArray> TBaseGrants::AsJson() const {
    auto array = rtl::New<TJSONArray>(nullptr);
    for (const TGrantItem* item : *this) {
        if (item->Security() == gsDeny && item->Name().find('.') != std::string::npos) continue;
        TJSONObject* element = TJSONArrayHelper::AddJsonObject(array.get());
        if (!item->Name().empty()) element->Add("Name", item->Name());
        element->Add("Security", static_cast<Int64>(item->Security()));
    }
    return array;
}

std::string TBaseGrants::JsonStr() const {
    return TJSONArrayHelper::AsString(AsJson().get());
}

void TBaseGrants::SetJsonStr(const std::string& Value) {
    Clear();
    const std::unique_ptr<TJSONValue> root = pmpClasses::ParseJSONValue(Value);
    const auto* array = dynamic_cast<const TJSONArray*>(root.get());
    if (array == nullptr) return;
    using H = TJSONValueHelper;
    for (const TJSONValue* element : *array) {
        const Int64 security = H::GetAsInt64(element, "Security");
        SetSecurity(H::GetAsString(element, "Name"),
                    IsGrantSecurity(security) ? static_cast<TGrantSecurity>(security) : gsDeny);
    }
}

void TBaseGrants::SetStoredText(const std::string& Value) {
    if (rtl::TrimLeft(Value).starts_with('['))
        SetJsonStr(Value);
    else {
        Clear();
        SetAsString(Value);
    }
}

std::unique_ptr<TGrantItem> TBaseGrants::DoCreateItem(const std::string& ItemClassName, const std::string&) {
    if (!ItemClassName.empty() && ItemClassName != "TGrantItem") return nullptr;
    return rtl::New<TGrantItem>();
}

bool TGrants::IsAllow(const TSeedItem* vSeed) const {
    if (IsAdmin()) return true;
    if (vSeed == nullptr) return false;
    switch (vSeed->SecurityLevel()) {
    case slNone:
        return true;
    case slUser:
        return GetSecurity(vSeed->Name()) == gsAllow &&
               (vSeed->Privilege().empty() || GetSecurity(vSeed->Privilege()) == gsAllow);
    default:
        return false;
    }
}

bool TGrants::IsAllow(const TSeedItem* vSeed, const std::string& vPrivilege) const {
    if (IsAdmin()) return true;
    if (const TGrantItem* item = Find(vPrivilege); item != nullptr && item->Security() != gsAllow) return false;
    if (vSeed == nullptr) return true;
    return GetSecurity(vSeed->Name() + "." + vPrivilege) == gsAllow;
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
