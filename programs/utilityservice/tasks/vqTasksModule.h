#pragma once

// The service's "tasks" web module (alias "tasks"): it runs the task
// scheduler (TTasksModule) from its start until it is freed with the
// server, and serves the tasks pages (vqTasksPages).

#include "programs/utilityservice/tasks/vqTasks.h"

#include "base/web/kvWebElements.h"

#include <memory>
#include <string>

class TTasksWebModule : public TkvwWebModule {
public:
    TTasksWebModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName);
    ~TTasksWebModule() override;
    std::string ClassName() const override { return "TTasksWebModule"; }
    // Loads the tasks and starts the scheduler's timer (once).
    void Start() override;

    TTasksModule* Scheduler() const { return FScheduler.get(); }

protected:
    // The pages, the task list the default.
    void InitItems() override;

private:
    std::unique_ptr<TTasksModule> FScheduler;
};
