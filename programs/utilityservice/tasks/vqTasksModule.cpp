#include "programs/utilityservice/tasks/vqTasksModule.h"

TTasksWebModule::TTasksWebModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName)
    : TkvwWebModule(AServer, AName, AAliasName) {}

TTasksWebModule::~TTasksWebModule() {
    // Ends the scheduler first: no task starts, running ones get their wait.
    FScheduler.reset();
}

void TTasksWebModule::Start() {
    TkvwWebModule::Start();
    if (!FScheduler) FScheduler = std::make_unique<TTasksModule>();
}
