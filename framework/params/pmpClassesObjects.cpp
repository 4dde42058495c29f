// The object helpers: objects to JSON through their property tables,
// methods by name, the class key, tags and the per-object monitor.

#include "framework/params/pmpClasses.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

// Walks the property table and leaves out default values, so a reader must take a missing member
// as that default. The custom members come last, and WriteCustomProp only borrows the object,
// which stays owned here until it is returned.
std::unique_ptr<TJSONObject> TObjectHelper::AsJsonObject(const TObject* Self) {
    auto json = rtl::New<TDON_Object>(nullptr);
    for (const TPropInfo* info : pmpPropTables::GetPropList(pmpPropTables::GetPropTable(Self))) {
        const TValue value = info->GetValue(Self);
        if (!pmu::IsValueDefault(value)) json->CreatePair(info->Name, pmu::CreateJsonValue(value));
    }
    if (auto* custom = dynamic_cast<IJsonObject*>(const_cast<TObject*>(Self))) custom->WriteCustomProp(json.get());
    return json;
}

const TMethodInfo* TObjectHelper::FindMethod(const TObject* Self, std::string_view Name) {
    return pmpPropTables::FindMethod(pmpPropTables::GetPropTable(Self), Name, mvPublic);
}

TMethodCode TObjectHelper::FindMethodAddress(const TObject* Self, std::string_view Name) {
    const TMethodInfo* info = FindMethod(Self, Name);
    return info ? info->Code : TMethodCode();
}

std::string TObjectHelper::ClassGuid(const TObject* Self) {
    return Self ? ClassGuid(Self->ClassName()) : std::string();
}

// The empty check comes first because substr(1) raises out_of_range on empty text. A one-character
// name gives empty text.
std::string TObjectHelper::ClassGuid(std::string_view ClassName) {
    return ClassName.empty() ? std::string() : std::string(ClassName.substr(1));
}

Int64 TObjectHelper::Tags(const TObject* Self) {
    const TPropInfo* tag = pmpPropTables::FindProp(pmpPropTables::GetPropTable(Self), "Tag");
    // Any Tag that is missing, has no type or is not an integer answers 0 before the value is
    // read, so AsInt64 is asked only of integer kinds.
    if (tag == nullptr || tag->PropType == nullptr) return 0;
    if (tag->PropType->Kind != tkInteger && tag->PropType->Kind != tkInt64) return 0;
    return tag->GetValue(Self).AsInt64();
}

namespace {

// The monitors of objects: one re-entrant lock per object address while any
// thread holds or waits for it, dropped when the last one leaves.
class TMonitors {
public:
    void Enter(const void* Object) {
        std::unique_lock lock(FLock);
        TMonitor& monitor = FMonitors[Object];
        // Counted before the wait, so the entry outlives the owner's Leave while this thread still
        // holds a reference to it. Other objects' entries may come and go meanwhile: an
        // unordered_map keeps references to its remaining elements valid.
        ++monitor.Users;
        const auto self = std::this_thread::get_id();
        // The wait releases FLock. The owner itself passes at once, which makes nested entries
        // possible.
        FChanged.wait(lock, [&] { return monitor.Depth == 0 || monitor.Owner == self; });
        monitor.Owner = self;
        ++monitor.Depth;
    }

    void Leave(const void* Object) {
        std::lock_guard lock(FLock);
        const auto found = FMonitors.find(Object);
        if (found == FMonitors.end()) return;
        TMonitor& monitor = found->second;
        --monitor.Users;
        if (--monitor.Depth == 0) monitor.Owner = std::thread::id();
        if (monitor.Users == 0) FMonitors.erase(found);
        // One condition variable serves all objects, so every waiter is woken and tests its own
        // monitor; waking just one could pick a thread that waits for another object.
        FChanged.notify_all();
    }

private:
    struct TMonitor {
        std::thread::id Owner;
        int Depth = 0; // nested entries of the owner
        int Users = 0; // entries held and waited for
    };
    std::mutex FLock;
    std::condition_variable FChanged;
    std::unordered_map<const void*, TMonitor> FMonitors;
};

TMonitors& Monitors() {
    static TMonitors monitors;
    return monitors;
}

} // namespace

void TObjectHelper::LockExecute(const TObject* Self, const std::function<void()>& Proc) {
    Monitors().Enter(Self);
    // Built after Enter has returned, so Leave runs only for a lock that was really taken, and
    // runs too when Proc raises.
    struct TLeave {
        const TObject* Object;
        ~TLeave() { Monitors().Leave(Object); }
    } leave{Self};
    Proc();
}

// --- settings -------------------------------------------------------------------------------

const TPropTable TprmSetting::PropTable{"TprmSetting",
                                        nullptr,
                                        {pmpPropTables::MakeProp("Name", &TprmSetting::Name, &TprmSetting::SetName),
                                         pmpPropTables::MakeProp("Data", &TprmSetting::Data, &TprmSetting::SetData)},
                                        {}};

// Defined after PropTable, since statics of one source file are built in order and the registrar
// needs the finished table.
static TPropTableRegistrar SettingTable(&TprmSetting::PropTable);

TprmSetting* TprmSettings::Find(std::string_view Name) const {
    for (TprmSetting* setting : *this)
        if (rtl::SameText(setting->Name(), Name)) return setting;
    return nullptr;
}

TprmSetting* TprmSettings::Force(std::string_view Name) {
    if (TprmSetting* setting = Find(Name)) return setting;
    auto setting = rtl::New<TprmSetting>(std::string(Name));
    // The pointer is taken before the move empties the unique_ptr; the list owns the setting from
    // then on.
    TprmSetting* added = setting.get();
    Add(std::move(setting));
    return added;
}

// Settings with empty data are left out by AddData, so they do not survive a round trip through
// SetAsJson.
std::string TprmSettings::GetAsJson() const {
    if (Count() == 0) return {};
    auto json = rtl::New<TDON_Object>(nullptr);
    for (const TprmSetting* setting : *this)
        TJSONObjectHelper::AddData(json.get(), setting->Name(), std::string_view(setting->Data()));
    return pmpClasses::JsonText(json.get());
}

// The old settings go first, so text that is no JSON object leaves the list empty and raises
// nothing.
void TprmSettings::SetAsJson(std::string_view Text) {
    Clear();
    const std::unique_ptr<TJSONObject> json = TJSONObjectHelper::ParseJSONObject(Text, false, false);
    if (!json) return;
    for (const TDON_Pair* member : *json)
        GetData(member->Name()).SetAsString(pmpClasses::JsonValueText(member->Value()));
}
