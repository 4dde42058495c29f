/*
 * Writes systemd unit files and steers their services through the system manager over D-Bus. The
 * text half checks names and escapes values, so that what a caller passes stays within its own
 * setting. The bus half opens a connection for each call and finds the unit with FindUnit(), whose
 * empty Path means that there is no such unit. Install() writes the file, reloads the manager and
 * then enables the unit; Remove() disables, deletes and reloads. Start() and Stop() only queue a
 * job and return without waiting for it to finish.
 */
#include "platform/os/osServices.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <systemd/sd-bus.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace osServices {

namespace {

// Manager methods are called on kManagerPath through kManager; properties are read from the object
// path of the unit itself through kUnit.
const char* const kDestination = "org.freedesktop.systemd1";
const char* const kManagerPath = "/org/freedesktop/systemd1";
const char* const kManager = "org.freedesktop.systemd1.Manager";
const char* const kUnit = "org.freedesktop.systemd1.Unit";

// Takes an unsigned char so that UTF-8 bytes stay above the limit: 0xC3 as a signed char would be
// -61 and count as a control character.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// --- unit text

// A value that systemd reads as plain text: "%" would start a specifier, and a
// line break or a trailing "\" would run into the next line.
std::string PlainValue(std::string text) {
    for (char& c : text)
        if (IsControl(static_cast<unsigned char>(c))) c = ' ';
    while (!text.empty() && text.back() == '\\')
        text.pop_back();
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// One argument of ExecStart, double-quoted: systemd unquotes it, undoes C
// escapes, expands "%" specifiers and "$" variables, so those are escaped.
std::string ExecArgument(const std::string& argument) {
    // The quotes keep blanks inside one argument and keep an empty argument as "". For example,
    // a$b"c becomes "a$$b\"c".
    std::string out = "\"";
    for (const char c : argument) {
        // Refused rather than replaced by a blank as in PlainValue(): a changed argument would run
        // a different command.
        if (IsControl(static_cast<unsigned char>(c)))
            throw EArgumentException("Invalid service command argument \"" + argument +
                                     "\": it holds a control character");
        if (c == '\\' || c == '"') out += '\\';
        if (c == '%') out += '%';
        if (c == '$') out += '$';
        out += c;
    }
    return out + '"';
}

std::string JoinedDependencies(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ' ';
        // Each name is checked on the way, so none can bring in a blank and pass for two
        // dependencies.
        out += DependencyUnitName(name);
    }
    return out;
}

// --- the bus

struct TBusCloser {
    // Sends what is still queued before closing, then drops the reference.
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using TBus = std::unique_ptr<sd_bus, TBusCloser>;

struct TMessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using TMessage = std::unique_ptr<sd_bus_message, TMessageUnref>;

// A bus error that frees itself.
struct TBusError {
    sd_bus_error Error = SD_BUS_ERROR_NULL;
    ~TBusError() { sd_bus_error_free(&Error); }
    // Prefers the message that came over the bus. Without one it uses the errno text, and accepts
    // both signs because sd-bus returns negative codes: -2 gives the text of 2.
    std::string Text(int code) const {
        return Error.message ? std::string(Error.message) : std::string(std::strerror(code < 0 ? -code : code));
    }
    bool Is(const char* name) const { return sd_bus_error_has_name(&Error, name) > 0; }
};

[[noreturn]] void RaiseBus(std::string_view action, std::string_view object, const TBusError& error, int code) {
    throw EOSError("Cannot " + std::string(action) + " \"" + std::string(object) + "\": " + error.Text(code));
}

TBus OpenBus() {
    sd_bus* bus = nullptr;
    if (const int r = sd_bus_open_system(&bus); r < 0) {
        TBusError none;
        RaiseBus("connect to", "the system bus", none, r);
    }
    return TBus(bus);
}

// The unit's object path; empty when the manager knows no such unit.
std::string UnitPath(sd_bus* bus, const std::string& unitName) {
    TBusError error;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus, kDestination, kManagerPath, kManager, "LoadUnit", &error.Error, &reply, "s",
                                     unitName.c_str());
    // Owned before the result is checked, so the reply is freed on the raising paths as well.
    TMessage owned(reply);
    if (r < 0) {
        if (error.Is("org.freedesktop.systemd1.NoSuchUnit")) return {};
        RaiseBus("load unit", unitName, error, r);
    }
    const char* path = nullptr;
    if (const int read = sd_bus_message_read(reply, "o", &path); read < 0) RaiseBus("load unit", unitName, error, read);
    // path points into the reply message; it is copied into the returned string before owned
    // releases that message.
    return path;
}

std::string UnitProperty(sd_bus* bus, const std::string& path, const std::string& unitName, const char* property) {
    TBusError error;
    char* value = nullptr;
    const int r = sd_bus_get_property_string(bus, kDestination, path.c_str(), kUnit, property, &error.Error, &value);
    if (r < 0) RaiseBus(std::string("read the ") + property + " of", unitName, error, r);
    std::string text(value);
    // sd-bus allocates the value with malloc() and leaves it to the caller, so it is copied and
    // freed here.
    std::free(value);
    return text;
}

// A loaded unit: its object path, or empty when the manager finds no unit file.
struct TUnitInfo {
    std::string Path;
    std::string Name;
};

// Name is filled in even when Path stays empty; Install() relies on that to enable a unit that did
// not exist when it looked.
TUnitInfo FindUnit(sd_bus* bus, const std::string& name) {
    TUnitInfo info{{}, UnitFileName(name)};
    const std::string path = UnitPath(bus, info.Name);
    // LoadUnit can succeed for a name that has no unit file; the manager then gives an object
    // whose LoadState is "not-found". The path alone therefore proves nothing.
    if (!path.empty() && UnitProperty(bus, path, info.Name, "LoadState") != "not-found") info.Path = path;
    return info;
}

// A unit that is still activating or deactivating, or has failed, counts as not active. Running()
// reports it as false, Stop() leaves it alone and Start() queues a job for it.
bool IsActive(sd_bus* bus, const TUnitInfo& unit) {
    const std::string state = UnitProperty(bus, unit.Path, unit.Name, "ActiveState");
    return state == "active" || state == "reloading";
}

// The manager keeps unit files in memory, so this must follow each file written or deleted, or it
// goes on working with the old state.
void Reload(sd_bus* bus) {
    TBusError error;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus, kDestination, kManagerPath, kManager, "Reload", &error.Error, &reply, "");
    TMessage owned(reply);
    if (r < 0) RaiseBus("reload", "the service manager", error, r);
}

// EnableUnitFiles or DisableUnitFiles of one unit, for good (not at run time only).
void SetEnabled(sd_bus* bus, const std::string& unitName, bool enable) {
    TBusError error;
    sd_bus_message* reply = nullptr;
    // In "asbb" the 1 is the number of strings in the array, followed by the name. The zeros are
    // the flags runtime (no, so it lasts over a restart) and force (no, so links in conflict are
    // not replaced). Disabling has only the runtime flag.
    const int r = enable ? sd_bus_call_method(bus, kDestination, kManagerPath, kManager, "EnableUnitFiles",
                                              &error.Error, &reply, "asbb", 1, unitName.c_str(), 0, 0)
                         : sd_bus_call_method(bus, kDestination, kManagerPath, kManager, "DisableUnitFiles",
                                              &error.Error, &reply, "asb", 1, unitName.c_str(), 0);
    TMessage owned(reply);
    if (r < 0) RaiseBus(enable ? "enable" : "disable", unitName, error, r);
}

// StartUnit or StopUnit, replacing a queued job of the unit.
int QueueJob(sd_bus* bus, const char* method, const std::string& unitName, TBusError& error) {
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus, kDestination, kManagerPath, kManager, method, &error.Error, &reply, "ss",
                                     unitName.c_str(), "replace");
    TMessage owned(reply);
    return r;
}

bool IsLocalMachine(std::string machine) {
    // Accepts names written as \\HOST: the leading backslashes go and HOST is compared.
    while (!machine.empty() && machine.front() == '\\')
        machine.erase(0, 1);
    if (machine.empty() || machine == "." || rtl::SameText(machine, "localhost")) return true;
    char host[256] = {};
    // One byte less than the buffer is offered, so the last zero stays as terminator even if the
    // name is cut short.
    return ::gethostname(host, sizeof host - 1) == 0 && rtl::SameText(machine, host);
}

} // namespace

// --- unit files

std::string UnitFileName(const std::string& name) {
    // A "/" is refused, which keeps the paths built by WriteUnitFile() and Remove() inside their
    // folder. "@" is refused too, so template units cannot be named. With 240 characters the
    // suffix makes 248, within the 255 bytes that Linux allows for a file name.
    const bool valid =
        !name.empty() && name.size() <= 240 && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   std::strchr(":-_.\\", c) != nullptr;
        });
    if (!valid) throw EArgumentException("Invalid service name \"" + name + "\"");
    // The suffix is added without looking for one: "db.service" would become "db.service.service".
    // DependencyUnitName() is the function that accepts a full unit name.
    return name + ".service";
}

std::string DependencyUnitName(const std::string& name) {
    for (const char* suffix : {".service", ".target", ".socket", ".mount", ".path", ".timer"}) {
        const size_t length = std::strlen(suffix);
        // "db.socket" is kept once "db" has passed the name check, while "db" becomes
        // "db.service". A bare ".service" is not longer than its suffix, so it falls through to
        // UnitFileName(), which refuses the leading dot.
        if (name.size() > length && name.compare(name.size() - length, length, suffix) == 0) {
            (void)UnitFileName(name.substr(0, name.size() - length));
            return name;
        }
    }
    return UnitFileName(name);
}

// Raises EArgumentException for a bad name, program path, argument or type, before any file is
// touched. The command {"/bin/app", "50%"} gives ExecStart="/bin/app" "50%%".
std::string UnitText(const TServiceUnit& unit) {
    const std::string fileName = UnitFileName(unit.Name);
    if (unit.Command.empty() || unit.Command.front().empty() || unit.Command.front().front() != '/')
        throw EArgumentException("Cannot write unit \"" + fileName + "\": the program path \"" +
                                 (unit.Command.empty() ? std::string() : unit.Command.front()) + "\" is not absolute");
    std::string command;
    for (const std::string& argument : unit.Command) {
        if (!command.empty()) command += ' ';
        command += ExecArgument(argument);
    }
    std::string text =
        "[Unit]\nDescription=" + PlainValue(unit.Description.empty() ? unit.Name : unit.Description) + "\n";
    if (!unit.Requires.empty()) {
        const std::string dependencies = JoinedDependencies(unit.Requires);
        // Requires alone sets no order, and systemd would start both at once; After makes this
        // unit wait for the ones it needs.
        text += "Requires=" + dependencies + "\nAfter=" + dependencies + "\n";
    }
    if (unit.Type != "simple" && unit.Type != "notify")
        throw EArgumentException("Invalid service type \"" + unit.Type + "\"");
    text += "\n[Service]\nType=" + unit.Type + "\nExecStart=" + command + "\n";
    text += "\n[Install]\nWantedBy=multi-user.target\n";
    return text;
}

std::string WriteUnitFile(const TServiceUnit& unit, const std::string& folder) {
    const std::string path = folder + "/" + UnitFileName(unit.Name);
    // The text is built before ReplaceFile() is called, so an invalid unit leaves an existing file
    // as it was. Mode 0644 lets everyone read it and only the owner write.
    osSettings::ReplaceFile(path, UnitText(unit), 0644);
    return path;
}

std::string SystemUnitFolder() {
    return "/etc/systemd/system";
}

// Quotes group blanks into a word and are dropped. A quote that is never closed takes the rest of
// the line into its argument, without an error.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> arguments;
    std::string current;
    // Tells an empty quoted argument from mere blanks: a "" b gives three arguments, the second
    // one empty.
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            // Backslashes count only before a quote: 2n give n and the quote
            // acts, 2n+1 give n and a plain quote.
            size_t run = 0;
            while (i + run < line.size() && line[i + run] == '\\')
                ++run;
            inWord = true;
            if (i + run < line.size() && line[i + run] == '"') {
                current.append(run / 2, '\\');
                if (run % 2 == 1) {
                    current += '"';
                    // Stops on the quote, which the loop then steps over, as it has been added
                    // already. Three backslashes and a quote give \" as text.
                    i += run;
                } else {
                    // Stops on the last backslash, so the next turn meets the quote and lets it
                    // open or close a group. Two backslashes and a quote give one backslash and an
                    // acting quote.
                    i += run - 1;
                }
            } else {
                current.append(run, '\\');
                i += run - 1;
            }
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) arguments.push_back(std::move(current));
            // A moved-from string has no promised content, so it is emptied before the next word.
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) arguments.push_back(std::move(current));
    return arguments;
}

// --- the manager

bool ManagerAvailable(const std::string& machine) {
    // sd_booted() gives 0 when systemd is not the running init system and a negative code on
    // error; both mean no manager. A remote machine is turned down before anything is asked.
    if (!IsLocalMachine(machine) || sd_booted() <= 0) return false;
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return false;
    sd_bus_flush_close_unref(bus);
    return true;
}

void RequireManager(const std::string& machine) {
    if (!ManagerAvailable(machine)) throw EOSError("the servicemanager is not available");
}

// True for a unit file in any folder the manager searches, not just for those that Install()
// wrote.
bool Installed(const std::string& name) {
    const TBus bus = OpenBus();
    return !FindUnit(bus.get(), name).Path.empty();
}

void Install(const TServiceUnit& unit) {
    const std::string text = UnitText(unit);
    const TBus bus = OpenBus();
    const TUnitInfo existing = FindUnit(bus.get(), unit.Name);
    // A unit of this name from any folder stops the installation, so a packaged service is not
    // hidden by a new file in /etc.
    if (!existing.Path.empty()) rtl::RaiseCannot("create service", unit.Name, EEXIST);
    const std::string path = WriteUnitFile(unit, SystemUnitFolder());
    // Set up only after the file has been written: if Reload() or SetEnabled() raises, the new
    // file is deleted again.
    const rtl::TScopeFail removeUnit([&path]() noexcept { ::unlink(path.c_str()); });
    Reload(bus.get());
    if (unit.Enable) SetEnabled(bus.get(), existing.Name, true);
}

bool Remove(const std::string& name) {
    const TBus bus = OpenBus();
    const TUnitInfo unit = FindUnit(bus.get(), name);
    if (unit.Path.empty()) return false;
    const std::string path = SystemUnitFolder() + "/" + unit.Name;
    // Only a unit whose file lies in the folder Install() writes to is removed. One that a package
    // put elsewhere gives false and is left untouched.
    if (UnitProperty(bus.get(), unit.Path, unit.Name, "FragmentPath") != path) return false;
    // Disabled while the file still exists, so no start-up link is left pointing at a deleted
    // file. If the deletion then fails, the unit stays installed but disabled. A running service
    // is not stopped here.
    SetEnabled(bus.get(), unit.Name, false);
    if (::unlink(path.c_str()) != 0) rtl::RaiseCannot("delete file", path);
    Reload(bus.get());
    return true;
}

// True means that the job was accepted, not that the service is up. False means an unknown unit or
// one already active; a refused job raises.
bool Start(const std::string& name) {
    const TBus bus = OpenBus();
    const TUnitInfo unit = FindUnit(bus.get(), name);
    if (unit.Path.empty() || IsActive(bus.get(), unit)) return false;
    TBusError error;
    if (const int r = QueueJob(bus.get(), "StartUnit", unit.Name, error); r < 0) RaiseBus("start", unit.Name, error, r);
    return true;
}

bool Stop(const std::string& name) {
    const TBus bus = OpenBus();
    const TUnitInfo unit = FindUnit(bus.get(), name);
    if (unit.Path.empty() || !IsActive(bus.get(), unit)) return false;
    TBusError error;
    // A refused job gives false, just as an unknown or inactive unit does, so false does not tell
    // that the service is stopped.
    return QueueJob(bus.get(), "StopUnit", unit.Name, error) >= 0;
}

bool Running(const std::string& name) {
    const TBus bus = OpenBus();
    const TUnitInfo unit = FindUnit(bus.get(), name);
    return !unit.Path.empty() && IsActive(bus.get(), unit);
}

bool Notify(const std::string& state) {
    // The 0 keeps NOTIFY_SOCKET in the environment, so later calls still reach the manager.
    // Without that variable sd_notify() returns 0 and this gives false: nobody asked for messages.
    const int r = sd_notify(0, state.c_str());
    if (r < 0) rtl::RaiseCannot("notify", "the service manager", -r);
    return r > 0;
}

} // namespace osServices
