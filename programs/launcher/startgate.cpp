// Startgate: the program a user starts in place of the client. It reads the
// connection record its copy carries, brings the client's files in the local
// application folder up to date from the firm database and starts the client.

#include "programs/launcher/LauncherRecord.h"

#include "core/session/vqeLauncher.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/params/pmpClassesPool.h"
#include "framework/params/pmpUtils.h"
#include "base/net/kvLogs.h"

#include <exception>
#include <iostream>

int main() {
    pmpUtils::AppLogFileName = "Startgate";
    // The launcher's own lines ("fail connect ...", "Fail Sync ...") join the
    // program's log at once.
    prmClasses::IsConsole = true;
    kvLogs::InstallEventLog(
        [](const std::string& line) {
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            if (!text.empty()) pmpUtils::LogAppMsg(text);
        },
        lglInfo);
    int status = 0;
    try {
        const TLauncherRecord record = LauncherRecord::ResourceConnectionInfo();
        const bool ran = LauncherRecord::RunStartgate(record, [](const TprmConnectionInfo& info) {
            TvqeLauncher launcher;
            launcher.ConnectionInfo = info;
            return launcher.Run();
        });
        // A record without a database ends quietly; a launcher that could not
        // start the client says so in the log and in the exit status.
        status = ran || record.Info.DBName.empty() ? 0 : 1;
    } catch (const std::exception& error) {
        pmpUtils::LogAppMsg(error.what());
        std::cerr << error.what() << std::endl;
        status = 1;
    }
    (void)pmpClasses::poolServices().WaitForIdle(2000);
    return status;
}
