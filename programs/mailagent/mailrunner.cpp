// Mailrunner: one pass of the mail agent over the firm database that the
// command line names (dbname= host= port= user= [password=]), then the end.

#include "programs/mailagent/MailAgent.h"

#include "framework/params/pmpUtils.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    // The framework's own lines join the agent's in its daily file.
    pmpUtils::AppLogFileName = "Mailrunner";
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto finish = [] {
        mailAgent::FlushLog(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    TDBInfo info;
    if (!info.Init(arguments)) {
        mailAgent::WriteLog("fail to get DB info");
        finish();
        return 0;
    }
    // At most one agent per database on this machine.
    const mailAgent::TAgentLock lock(info.DBName);
    if (!lock.Acquired()) {
        mailAgent::WriteLog(rtl::Format("%s mailagent already working", {info.DBName}));
        mailAgent::FlushLog(1000);
        return 0;
    }
    try {
        TMailAgent agent(info);
        agent.Execute();
    } catch (const Exception& error) {
        mailAgent::WriteLog(rtl::Format("%s: %s", {std::string(error.ClassName()), error.Message()}));
    } catch (const std::exception& error) {
        mailAgent::WriteLog(rtl::Format("%s: %s", {std::string("Exception"), std::string(error.what())}));
    }
    finish();
    return 0;
}
