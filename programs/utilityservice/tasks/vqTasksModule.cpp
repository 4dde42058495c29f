/*
 * Ties the scheduler's life to the web module: Start creates it once after the base class has
 * started, and the destructor ends it before the base class is torn down.
 */
#include "programs/utilityservice/tasks/vqTasksModule.h"

#include "programs/utilityservice/tasks/vqTasksPages.h"

TTasksWebModule::TTasksWebModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName)
    : TkvwWebModule(AServer, AName, AAliasName) {}

TTasksWebModule::~TTasksWebModule() {
    // Ends the scheduler first: no task starts, running ones get their wait.
    FScheduler.reset();
}

void TTasksWebModule::Start() {
    TkvwWebModule::Start();
    // A repeated Start keeps the scheduler that already runs.
    if (!FScheduler) FScheduler = std::make_unique<TTasksModule>();
}

void TTasksWebModule::InitItems() {
    TkvwWebModule::InitItems();
    Web().JWTmode = vqCore::Core().JWTMode();
    vqTasksPages::RegisterPages(Web());
}
