#include "framework/objects/prmUtilsRegistry.h"

#include "platform/os/osServices.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"

namespace prmUtils {

namespace {

// The value read from a key opened read-only, or vDefault when the key is
// missing or the read raises (an unreadable store file too).
template <class T, class Read> T ReadOr(HKEY vRoot, const std::string& vKey, T vDefault, Read read) {
    try {
        TRegistry registry;
        registry.SetRootKey(vRoot);
        if (!registry.OpenKeyReadOnly(vKey)) return vDefault;
        return read(registry);
    } catch (const std::exception&) {
        return vDefault;
    }
}

// A registry object on vRoot with vKey opened for full access (created).
TRegistry& OpenForWriting(TRegistry& registry, HKEY vRoot, const std::string& vKey) {
    registry.SetRootKey(vRoot);
    (void)registry.OpenKey(vKey, true);
    return registry;
}

} // namespace

// --- opening

bool RegOpen(HKEY vRoot, const std::string& vKey, bool vReadOnly, std::unique_ptr<TRegistry>& vRegistry) {
    vRegistry = std::make_unique<TRegistry>();
    const rtl::TScopeFail drop([&vRegistry]() noexcept { vRegistry.reset(); });
    vRegistry->SetRootKey(vRoot);
    return vReadOnly ? vRegistry->OpenKeyReadOnly(vKey) : vRegistry->OpenKey(vKey, true);
}

std::unique_ptr<TRegistry> RegOpen(HKEY vRoot, const std::string& vKey, bool vReadOnly) {
    std::unique_ptr<TRegistry> registry;
    (void)RegOpen(vRoot, vKey, vReadOnly, registry);
    return registry;
}

// --- keys and values

void RegCreateKey(HKEY vRoot, const std::string& vKey) {
    TRegistry registry;
    OpenForWriting(registry, vRoot, vKey);
}

bool RegKeyExists(HKEY vRoot, const std::string& vKey) {
    TRegistry registry;
    registry.SetRootKey(vRoot);
    return registry.KeyExists(vKey);
}

bool RegValueExists(HKEY vRoot, const std::string& vKey, const std::string& vName) {
    TRegistry registry;
    registry.SetRootKey(vRoot);
    return registry.OpenKeyReadOnly(vKey) && registry.ValueExists(vName);
}

void RegDeleteKey(HKEY vRoot, const std::string& vKey) {
    TRegistry registry;
    registry.SetRootKey(vRoot);
    (void)registry.DeleteKey(vKey);
}

void RegDeleteValue(HKEY vRoot, const std::string& vKey, const std::string& vName) {
    TRegistry registry;
    (void)OpenForWriting(registry, vRoot, vKey).DeleteValue(vName);
}

bool RegReadBool(HKEY vRoot, const std::string& vKey, const std::string& vName) {
    return RegOpen(vRoot, vKey, true)->ReadBool(vName);
}

Integer RegReadInteger(HKEY vRoot, const std::string& vKey, const std::string& vName) {
    return RegOpen(vRoot, vKey, true)->ReadInteger(vName);
}

TDateTime RegReadDate(HKEY vRoot, const std::string& vKey, const std::string& vName) {
    return RegOpen(vRoot, vKey, true)->ReadDateTime(vName);
}

std::string RegReadString(HKEY vRoot, const std::string& vKey, const std::string& vName) {
    return RegOpen(vRoot, vKey, true)->ReadString(vName);
}

bool RegReadBoolDef(HKEY vRoot, const std::string& vKey, const std::string& vName, bool vDefault) {
    return ReadOr(vRoot, vKey, vDefault, [&](const TRegistry& registry) { return registry.ReadBool(vName); });
}

Integer RegReadIntegerDef(HKEY vRoot, const std::string& vKey, const std::string& vName, Integer vDefault) {
    return ReadOr(vRoot, vKey, vDefault, [&](const TRegistry& registry) { return registry.ReadInteger(vName); });
}

TDateTime RegReadDateDef(HKEY vRoot, const std::string& vKey, const std::string& vName, TDateTime vDefault) {
    return ReadOr(vRoot, vKey, vDefault, [&](const TRegistry& registry) { return registry.ReadDateTime(vName); });
}

std::string RegReadStringDef(HKEY vRoot, const std::string& vKey, const std::string& vName,
                             const std::string& vDefault) {
    const std::string value =
        ReadOr(vRoot, vKey, vDefault, [&](const TRegistry& registry) { return registry.ReadString(vName); });
    return value.empty() ? vDefault : value;
}

void RegWriteBool(HKEY vRoot, const std::string& vKey, const std::string& vName, bool vValue) {
    TRegistry registry;
    OpenForWriting(registry, vRoot, vKey).WriteBool(vName, vValue);
}

void RegWriteInteger(HKEY vRoot, const std::string& vKey, const std::string& vName, Integer vValue) {
    TRegistry registry;
    OpenForWriting(registry, vRoot, vKey).WriteInteger(vName, vValue);
}

void RegWriteDate(HKEY vRoot, const std::string& vKey, const std::string& vName, TDateTime vValue) {
    TRegistry registry;
    OpenForWriting(registry, vRoot, vKey).WriteDateTime(vName, vValue);
}

void RegWriteString(HKEY vRoot, const std::string& vKey, const std::string& vName, const std::string& vValue) {
    TRegistry registry;
    OpenForWriting(registry, vRoot, vKey).WriteString(vName, vValue);
}

std::unique_ptr<TStringList> RegGetKeyNames(HKEY vRoot, const std::string& vKey) {
    auto names = std::make_unique<TStringList>();
    RegOpen(vRoot, vKey, true)->GetKeyNames(*names);
    return names;
}

std::unique_ptr<TStringList> RegGetValueNames(HKEY vRoot, const std::string& vKey) {
    auto names = std::make_unique<TStringList>();
    RegOpen(vRoot, vKey, true)->GetValueNames(*names);
    return names;
}

std::unique_ptr<TStringList> RegGetKeyValues(HKEY vRoot, const std::string& vKey) {
    const std::unique_ptr<TRegistry> registry = RegOpen(vRoot, vKey, true);
    TStringList names;
    registry->GetValueNames(names);
    auto values = std::make_unique<TStringList>();
    for (int32_t i = 0; i < names.Count(); ++i)
        values->Add(registry->ReadString(names[i]));
    return values;
}

void RegSaveKey(HKEY vRoot, const std::string& vKey, const std::string& vFile) {
    TRegistry registry;
    registry.SetRootKey(vRoot);
    registry.SaveKey(vKey, vFile);
}

// --- services

bool IsServiceManagerAvailable(const std::string& vMachine) {
    return osServices::ManagerAvailable(vMachine);
}

bool IsServiceInstalled(const std::string& vService, const std::string& vMachine) {
    osServices::RequireManager(vMachine);
    return osServices::Installed(vService);
}

osServices::TServiceUnit ServiceUnit(const std::string& vBinaryPath, const std::string& vServiceName,
                                     const std::string& vDisplayName, const std::string& vDescription,
                                     uint32_t vServiceType, uint32_t vStartType, const TStrings* vDependencies) {
    if ((vServiceType & (SERVICE_WIN32_OWN_PROCESS | SERVICE_WIN32_SHARE_PROCESS)) == 0)
        throw ENotSupportedException("Cannot install service \"" + vServiceName +
                                     "\": only services that are programs can be installed");
    osServices::TServiceUnit unit;
    unit.Name = vServiceName;
    unit.Description = vDescription.empty() ? vDisplayName : vDescription;
    unit.Command = osServices::SplitCommandLine(vBinaryPath);
    if (vDependencies != nullptr) unit.Requires = vDependencies->ToStringArray();
    unit.Enable =
        vStartType == SERVICE_AUTO_START || vStartType == SERVICE_BOOT_START || vStartType == SERVICE_SYSTEM_START;
    return unit;
}

bool InstallService(const std::string& vBinaryPath, const std::string& vServiceName, const std::string& vDisplayName,
                    const std::string& vDescription, uint32_t vServiceType, uint32_t vStartType,
                    const TStrings* vDependencies, const std::string& /*vLoadOrderGroup*/, uint32_t* vTag) {
    osServices::RequireManager({});
    if (vTag != nullptr) *vTag = 0;
    osServices::Install(
        ServiceUnit(vBinaryPath, vServiceName, vDisplayName, vDescription, vServiceType, vStartType, vDependencies));
    return true;
}

bool RemoveService(const std::string& vService, const std::string& vMachine) {
    osServices::RequireManager(vMachine);
    return osServices::Remove(vService);
}

bool StartService(const std::string& vService, const std::string& vMachine) {
    osServices::RequireManager(vMachine);
    return osServices::Start(vService);
}

bool StopService(const std::string& vService, const std::string& vMachine) {
    osServices::RequireManager(vMachine);
    return osServices::Stop(vService);
}

bool IsServiceRunning(const std::string& vService, const std::string& vMachine) {
    osServices::RequireManager(vMachine);
    return osServices::Running(vService);
}

} // namespace prmUtils
