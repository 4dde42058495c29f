// The task kinds of the service.

#include "programs/utilityservice/tasks/vqTasks.h"

namespace vqTasks {

void RegisterStandardKinds(TTasksModule& AModule) {
    (void)AModule;
}

} // namespace vqTasks
