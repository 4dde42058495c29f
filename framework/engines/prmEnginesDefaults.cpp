#include "framework/engines/prmEngines.h"

#include "framework/objects/prmStrings.h"
#include "platform/toolkit/tkControls.h"

// --- the list -------------------------------------------------------------------------------

const TPropTable TprmDefaultItem::Table{"TprmDefaultItem",
                                        nullptr,
                                        {rtl::MakeProp("Data", &TprmDefaultItem::Data, &TprmDefaultItem::SetData),
                                         rtl::MakeProp("Name", &TprmDefaultItem::Name, &TprmDefaultItem::SetName)},
                                        {}};

TprmDefaultItem* TprmDefaultItems::CreateDefault(const std::string& vName, const Variant& vData) {
    auto item = rtl::New<TprmDefaultItem>();
    item->SetName(vName);
    item->SetData(vData);
    TprmDefaultItem* raw = item.get();
    Add(std::move(item));
    return raw;
}

TprmDefaultItem* TprmDefaultItems::Find(const std::string& vName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

std::string TprmDefaultItems::GetAsString(const std::string& vName) const {
    const TprmDefaultItem* item = Find(vName);
    return item ? rtl::VarToStr(item->Data()) : std::string();
}

Integer TprmDefaultItems::GetAsInteger(const std::string& vName) const {
    return rtl::StrToIntDef(GetAsString(vName), 0);
}

bool TprmDefaultItems::GetAsBoolean(const std::string& vName) const {
    return prmStrings::StrToBoolEx(GetAsString(vName), false);
}

std::unique_ptr<TVQLItem> TprmDefaultItems::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TprmDefaultItem>();
}

// --- supports -------------------------------------------------------------------------------

std::string TprmDefaultSupport::DefName(const std::string& vName) const {
    return FComponent->ClassName() + "." + vName;
}

TprmDefaultItem* TprmDefaultSupport::FindDefault(const std::string& vName) const {
    return FItems->Find(DefName(vName));
}

Variant TprmDefaultSupport::GetValues(const std::string& vName) const {
    const TprmDefaultItem* item = FindDefault(vName);
    return item ? item->Data() : Variant::Null();
}

void TprmDefaultSupport::WriteDefault(const std::string& vName, const Variant& vData) {
    FItems->CreateDefault(DefName(vName), vData);
}

void TprmDefaultSupport::WriteDefault(const std::string& vName, const std::vector<FormatArg>& vArgs,
                                      const Variant& vData) {
    WriteDefault(rtl::Format(vName, vArgs), vData);
}

const TprmDefaultSupportClass* TprmDefaultSupports::FindSupport(TControl* vComponent) const {
    for (const TprmDefaultSupportClass& item : FItems)
        if (item.Support(vComponent)) return &item;
    return nullptr;
}

void TprmDefaultSupports::ReadDefaults(TprmDefaultItems* vItems, TControl* vComponent, bool vAll) const {
    Run(vItems, vComponent, vAll, true);
}

void TprmDefaultSupports::WriteDefaults(TprmDefaultItems* vItems, TControl* vComponent, bool vAll) const {
    Run(vItems, vComponent, vAll, false);
}

void TprmDefaultSupports::Run(TprmDefaultItems* vItems, TControl* vComponent, bool vAll, bool vRead) const {
    for (const TprmDefaultSupportClass& item : FItems) {
        if (!vAll && !item.PartialRuns) continue;
        if (!item.Support(vComponent)) continue;
        std::unique_ptr<TprmDefaultSupport> support = item.Create(vComponent, vItems);
        if (vRead)
            support->ReadDefaults();
        else
            support->WriteDefaults();
    }
}

namespace {
TPropTableRegistrar defaultItemTable(&TprmDefaultItem::Table);

// A filer from the store class for one operation; nullptr when none is set.
std::unique_ptr<TprmDefaultsFiler> MakeFiler() {
    const TprmDefaultsFilerClass& filerClass = prmEngines::DefaultsFilerClass();
    return filerClass ? filerClass() : nullptr;
}
} // namespace

namespace prmEngines {

TprmDefaultSupports* DefaultSupports() {
    return RegistryObject<TprmDefaultSupports>(TEngineRegistry::DefaultSupports);
}

void RegisterDefaultSupports(const std::vector<TprmDefaultSupportClass>& vClasses) {
    for (const TprmDefaultSupportClass& item : vClasses)
        DefaultSupports()->Add(item);
}

TprmDefaultsFilerClass& DefaultsFilerClass() {
    static TprmDefaultsFilerClass filerClass;
    return filerClass;
}

bool LoadDefaults(const std::string& vName, TprmDefaultItems& vItems) {
    std::unique_ptr<TprmDefaultsFiler> filer = MakeFiler();
    if (!filer) return false;
    filer->LoadDefaults(vName, vItems);
    return true;
}

bool SaveDefaults(const std::string& vName, TprmDefaultItems& vItems) {
    std::unique_ptr<TprmDefaultsFiler> filer = MakeFiler();
    if (!filer) return false;
    filer->SaveDefaults(vName, vItems);
    return true;
}

bool DeleteDefaults(const std::string& vName) {
    std::unique_ptr<TprmDefaultsFiler> filer = MakeFiler();
    if (!filer) return false;
    filer->DeleteDefaults(vName);
    return true;
}

} // namespace prmEngines
