// Mailstarter: what the firm's "<db>_email" job runs. It checks the
// database parameters and starts mailrunner beside itself with them,
// detached, and ends at once. A password given on its command line goes to
// the agent in its environment, not in its argument vector.

#include "programs/mailagent/MailAgent.h"

#include "framework/params/pmpUtils.h"

#include "platform/os/osProcess.h"

#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The framework's own lines join the agent's in its daily file.
    pmpUtils::AppLogFileName = "Mailrunner";
    mailAgent::WriteLog("executing mail launcher");
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    TDBInfo info;
    if (!info.Init(arguments)) {
        mailAgent::WriteLog("fail to get DB info");
        mailAgent::FlushLog(1000);
        return 0;
    }
    const std::filesystem::path folder = std::filesystem::path(pmu::ExeName()).parent_path();
    osProcess::TCommand command;
    command.Args = {(folder / "mailrunner").string()};
    for (const std::string& argument : info.Arguments())
        command.Args.push_back(argument);
    if (!info.DBPassword.empty()) command.Environment.emplace_back("PGPASSWORD", info.DBPassword);
    command.WorkingFolder = folder.string();
    command.StdOut = osProcess::TOutput::Discard;
    command.StdErr = osProcess::TOutput::Discard;
    const osProcess::TResult started = osProcess::StartDetached(command);
    if (!started.Started()) mailAgent::WriteLog(started.StartErrorText);
    mailAgent::WriteLog("exit mail launcher");
    mailAgent::FlushLog(1000);
    return 0;
}
