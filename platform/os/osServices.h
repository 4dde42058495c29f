#pragma once

// System services as systemd units: the one writer of service unit files (the
// service frame's daemons are installed through it too) and the control of the
// system manager over D-Bus (sd-bus). Only the local machine's manager is
// reached; when systemd is not the init system (no /run/systemd/system, as in
// containers and CI) the manager is "not available".

#include <string>
#include <vector>

namespace osServices {

// A service as its unit file says it.
struct TServiceUnit {
    std::string Name;                  // unit name without ".service"
    std::string Description;           // one line; empty: the name
    std::vector<std::string> Command;  // program (absolute path) and its arguments
    std::vector<std::string> Requires; // units started before it ("db" is "db.service")
    bool Enable = true;                // started at boot (WantedBy multi-user.target)
    // How the manager learns the service has started: "simple" (once started)
    // or "notify" (when it sends READY=1, see Notify).
    std::string Type = "simple";
};

// The unit file name of a service name: "name.service". Raises
// EArgumentException for a name that is not a valid unit name (letters,
// digits, ":", "-", "_", ".", "\"; not starting with "."), so a name can never
// reach outside the unit folder.
std::string UnitFileName(const std::string& name);
// A dependency's unit name: a name with a unit suffix (".service", ".target",
// ".socket", ".mount", ".path", ".timer") stays, others get ".service".
std::string DependencyUnitName(const std::string& name);

// The unit file's text. Every argument of the command is quoted and escaped
// for systemd ("%" and "$" are never expanded). Raises EArgumentException for
// a command without an absolute program path or with a control character.
std::string UnitText(const TServiceUnit& unit);
// Writes the unit file into folder (mode 0644, replaced whole); its path.
std::string WriteUnitFile(const TServiceUnit& unit, const std::string& folder);
// Where installed units go: /etc/systemd/system.
std::string SystemUnitFolder();

// Splits a command line into its arguments: blanks separate, double quotes
// group (a quote inside is written \"), backslashes elsewhere are plain.
std::vector<std::string> SplitCommandLine(const std::string& line);

// True when systemd is the init system and its bus answers, for the local
// machine ("" or this host's name); false for any other machine.
bool ManagerAvailable(const std::string& machine);
// Raises EOSError "the servicemanager is not available" when it is not.
void RequireManager(const std::string& machine);

// The operations on the local manager. Failures of the manager raise EOSError
// with the manager's own text.
bool Installed(const std::string& name);
// Writes the unit into SystemUnitFolder(), reloads the manager, enables the
// unit when unit.Enable holds. Raises when a unit of the name exists.
void Install(const TServiceUnit& unit);
// Disables and deletes the unit when its file is in SystemUnitFolder(), then
// reloads; false when the unit does not exist or lives elsewhere.
bool Remove(const std::string& name);
// Queues the start; false when the unit does not exist or is running.
bool Start(const std::string& name);
// Queues the stop; false when the unit does not exist, is not running or the
// manager refuses.
bool Stop(const std::string& name);
bool Running(const std::string& name);

// Sends a state ("READY=1", "STOPPING=1", "STATUS=...") to the manager that
// started this process as a Type=notify service, through the socket that
// NOTIFY_SOCKET names. False when the variable is not set (not started so);
// raises EOSError when the socket cannot be reached.
bool Notify(const std::string& state);

} // namespace osServices
