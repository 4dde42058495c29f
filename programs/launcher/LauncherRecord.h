#pragma once

// What a launcher copy carries and what its program does with it. A copy is
// the Startgate program with the user's connection record appended as a
// trailer (see core/session/vqeLauncher.h): the record is read once per
// process from the program's own file and kept; the program body logs the
// record's host, ends when the record names no database, and otherwise runs
// the application-files launcher with the record.

#include "framework/objects/prmClassesConnection.h"

#include <functional>
#include <string>

// The record of a launcher copy: the connection record and the file-server
// members the record's text also holds.
struct TLauncherRecord {
    TprmConnectionInfo Info;
    std::string GDHost;
    // Deciphered.
    std::string GDPassword;
    bool GDBrowsing = true;
};

namespace LauncherRecord {

// The record of a record's JSON text: the members read by name, the
// passwords deciphered; a text that is not JSON gives an empty record.
TLauncherRecord FromJson(const std::string& json);
// The record the program file carries. Raises when the file carries none
// (the program itself, not a copy made for a user).
TLauncherRecord ReadRecord(const std::string& programFile);
// A copy of the record this program carries, read on the first call.
TLauncherRecord ResourceConnectionInfo();
// Forgets the record read (tests read several files).
void ClearCache();

// The program body over the record: logs its host, ends when it names no
// database, otherwise hands it to run (the application-files launcher) and
// answers run's result. False when nothing was run.
bool RunStartgate(const TLauncherRecord& record, const std::function<bool(const TprmConnectionInfo&)>& run);

} // namespace LauncherRecord
