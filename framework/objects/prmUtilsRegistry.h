#pragma once

// The settings store (in place of the registry) and system services, in one
// call each: every routine opens what it needs, does one thing and lets go, so
// callers never hold a key or a manager connection. Roots are HKEY_CURRENT_USER
// (the user's own store) and HKEY_LOCAL_MACHINE (the machine's, readable by all
// users: never a secret there). Services are systemd units of the system
// manager; only the local machine is served.

#include "platform/os/osServices.h"
#include "platform/os/osSettings.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace prmUtils {

// --- opening (the caller owns the registry object)

// Opens key read-only, or for full access creating it; the result tells
// whether the key was opened, and vRegistry holds the object either way. When
// opening raises, vRegistry is cleared and the error goes on.
bool RegOpen(HKEY vRoot, const std::string& vKey, bool vReadOnly, std::unique_ptr<TRegistry>& vRegistry);
// The same, giving the object whether or not the key was opened.
std::unique_ptr<TRegistry> RegOpen(HKEY vRoot, const std::string& vKey, bool vReadOnly);

// --- keys and values, each opening its own key

void RegCreateKey(HKEY vRoot, const std::string& vKey);
bool RegKeyExists(HKEY vRoot, const std::string& vKey);
bool RegValueExists(HKEY vRoot, const std::string& vKey, const std::string& vName);
// Deletes the key with its sub-keys when it exists.
void RegDeleteKey(HKEY vRoot, const std::string& vKey);
// Opens the key for full access, which creates it when missing, and deletes
// the value when it exists.
void RegDeleteValue(HKEY vRoot, const std::string& vKey, const std::string& vName);

// Raise ERegistryException when the key or value is missing or of another kind.
bool RegReadBool(HKEY vRoot, const std::string& vKey, const std::string& vName);
Integer RegReadInteger(HKEY vRoot, const std::string& vKey, const std::string& vName);
TDateTime RegReadDate(HKEY vRoot, const std::string& vKey, const std::string& vName);
// "" when the key or value is missing; raises for a value of another kind.
std::string RegReadString(HKEY vRoot, const std::string& vKey, const std::string& vName);

// The default when the key or value is missing or cannot be read; never raise.
bool RegReadBoolDef(HKEY vRoot, const std::string& vKey, const std::string& vName, bool vDefault);
Integer RegReadIntegerDef(HKEY vRoot, const std::string& vKey, const std::string& vName, Integer vDefault);
TDateTime RegReadDateDef(HKEY vRoot, const std::string& vKey, const std::string& vName, TDateTime vDefault);
// The default also when the value is an empty text.
std::string RegReadStringDef(HKEY vRoot, const std::string& vKey, const std::string& vName,
                             const std::string& vDefault);

// Open the key for full access (creating it) and write the value.
void RegWriteBool(HKEY vRoot, const std::string& vKey, const std::string& vName, bool vValue);
void RegWriteInteger(HKEY vRoot, const std::string& vKey, const std::string& vName, Integer vValue);
void RegWriteDate(HKEY vRoot, const std::string& vKey, const std::string& vName, TDateTime vValue);
void RegWriteString(HKEY vRoot, const std::string& vKey, const std::string& vName, const std::string& vValue);

// New lists owned by the caller: the sub-key names (sorted ignoring case), the
// value names, and the string data of every value in the order of the value
// names (data only). A missing key gives an empty list; a value that is not a
// string raises.
std::unique_ptr<TStringList> RegGetKeyNames(HKEY vRoot, const std::string& vKey);
std::unique_ptr<TStringList> RegGetValueNames(HKEY vRoot, const std::string& vKey);
std::unique_ptr<TStringList> RegGetKeyValues(HKEY vRoot, const std::string& vKey);

// Saves the key with its sub-keys to vFile as a store file of their own (mode
// 0600); raises when it cannot be written.
void RegSaveKey(HKEY vRoot, const std::string& vKey, const std::string& vFile);

// --- services

// Service types and start types, with the values callers pass.
inline constexpr uint32_t SERVICE_KERNEL_DRIVER = 0x01;
inline constexpr uint32_t SERVICE_FILE_SYSTEM_DRIVER = 0x02;
inline constexpr uint32_t SERVICE_WIN32_OWN_PROCESS = 0x10;
inline constexpr uint32_t SERVICE_WIN32_SHARE_PROCESS = 0x20;
inline constexpr uint32_t SERVICE_INTERACTIVE_PROCESS = 0x100;
inline constexpr uint32_t SERVICE_BOOT_START = 0;
inline constexpr uint32_t SERVICE_SYSTEM_START = 1;
inline constexpr uint32_t SERVICE_AUTO_START = 2;
inline constexpr uint32_t SERVICE_DEMAND_START = 3;
inline constexpr uint32_t SERVICE_DISABLED = 4;

// vMachine "" (or this machine's name) is the local machine. Every routine but
// IsServiceManagerAvailable raises EOSError "the servicemanager is not
// available" when systemd is not the init system or vMachine is another machine.
bool IsServiceManagerAvailable(const std::string& vMachine = {});
// True when the unit exists; other failures raise.
bool IsServiceInstalled(const std::string& vService, const std::string& vMachine = {});
// The unit that InstallService writes: the binary path is a command line
// (quotes group, as the service frame builds it), the description (or, when
// empty, the display name) describes it, the dependencies become Requires and
// After, and the automatic, boot and system start types enable it at boot.
// Only program services (own or shared process) are installed; the load-order
// group and tag have no counterpart in systemd.
osServices::TServiceUnit ServiceUnit(const std::string& vBinaryPath, const std::string& vServiceName,
                                     const std::string& vDisplayName, const std::string& vDescription,
                                     uint32_t vServiceType, uint32_t vStartType, const TStrings* vDependencies);
// Writes /etc/systemd/system/<name>.service from ServiceUnit, reloads the
// manager and, for the automatic and boot start types, enables it. Raises
// when the service exists or cannot be written; true otherwise.
bool InstallService(const std::string& vBinaryPath, const std::string& vServiceName, const std::string& vDisplayName,
                    const std::string& vDescription, uint32_t vServiceType, uint32_t vStartType,
                    const TStrings* vDependencies = nullptr, const std::string& vLoadOrderGroup = {},
                    uint32_t* vTag = nullptr);
// Disables and deletes a unit that InstallService wrote; false when there is
// no such unit or it is not one of ours.
bool RemoveService(const std::string& vService, const std::string& vMachine = {});
// False when the service is running already or does not exist; other
// failures raise.
bool StartService(const std::string& vService, const std::string& vMachine = {});
// True when the manager accepted the stop.
bool StopService(const std::string& vService, const std::string& vMachine = {});
bool IsServiceRunning(const std::string& vService, const std::string& vMachine = {});

} // namespace prmUtils
