#pragma once

// The pages of the "tasks" web module in the service's page frame: the task
// list (the default page) with its delete and run actions, the task form,
// the schedule list and form, the execution log and one execution, and the
// backup files of the files folder.
//
// Every page, action and file is for an administrator who signed in: the
// tasks run programs and scripts and the backups hold every firm's data, so
// neither a plain user nor an API key reaches them. A task's "command" and
// "script" parameters take only the names the program's commands/*.ini and
// scripts/*.SQL files list, and its database only a plain database name.

#include "programs/utilityservice/home/vqHome.h"

#include "programs/utilityservice/tasks/vqTasks.h"

#include <string>
#include <vector>

class TCustomTasksSchema : public TSessionSchema {
    KVW_SCHEMA_CLASS(TCustomTasksSchema, "TCustomTasksSchema", TSessionSchema)
public:
    using TSessionSchema::TSessionSchema;
    void BuildSideBar(TkvwContext& Ctx) override;

protected:
    bool AdminOnly() const override { return true; }
    bool AllowAPIKeys() const override { return false; }
    // The scheduler of the module; raises when the module did not start it.
    TTasksModule& Scheduler() const;
};

class TTasksSchema : public TCustomTasksSchema {
    KVW_SCHEMA_CLASS(TTasksSchema, "TTasksSchema", TCustomTasksSchema)
public:
    using TCustomTasksSchema::TCustomTasksSchema;

protected:
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;

private:
    void WriteTable(TkvwContext& Ctx);
    void RunAction(TkvwContext& Ctx);
    void DeleteAction(TkvwContext& Ctx);
};

class TTaskSchema : public TCustomTasksSchema {
    KVW_SCHEMA_CLASS(TTaskSchema, "TTaskSchema", TCustomTasksSchema)
public:
    using TCustomTasksSchema::TCustomTasksSchema;

protected:
    void DoComposePage(TkvwContext& Ctx) override;
    void BuildActions(TkvwContext& Ctx) override;

private:
    void SaveAction(TkvwContext& Ctx);
};

class TSchedulesSchema : public TCustomTasksSchema {
    KVW_SCHEMA_CLASS(TSchedulesSchema, "TSchedulesSchema", TCustomTasksSchema)
public:
    using TCustomTasksSchema::TCustomTasksSchema;

protected:
    void BuildActions(TkvwContext& Ctx) override;
    void DoComposePage(TkvwContext& Ctx) override;

private:
    void WriteTable(TkvwContext& Ctx);
    void DeleteAction(TkvwContext& Ctx);
};

class TScheduleSchema : public TCustomTasksSchema {
    KVW_SCHEMA_CLASS(TScheduleSchema, "TScheduleSchema", TCustomTasksSchema)
public:
    using TCustomTasksSchema::TCustomTasksSchema;

protected:
    void DoComposePage(TkvwContext& Ctx) override;
    void BuildActions(TkvwContext& Ctx) override;

private:
    void SaveAction(TkvwContext& Ctx);
};

class TExecSchema : public TCustomTasksSchema {
    KVW_SCHEMA_CLASS(TExecSchema, "TExecSchema", TCustomTasksSchema)
public:
    using TCustomTasksSchema::TCustomTasksSchema;

protected:
    void DoComposePage(TkvwContext& Ctx) override;
};

class TExecutionsSchema : public TCustomTasksSchema {
    KVW_SCHEMA_CLASS(TExecutionsSchema, "TExecutionsSchema", TCustomTasksSchema)
public:
    using TCustomTasksSchema::TCustomTasksSchema;

protected:
    void DoComposePage(TkvwContext& Ctx) override;
};

// The files folder (backups) for download; no page of its own.
class TFilesSchema : public TCustomTasksSchema {
    KVW_SCHEMA_CLASS(TFilesSchema, "TFilesSchema", TCustomTasksSchema)
public:
    using TCustomTasksSchema::TCustomTasksSchema;
    void Created() override;

protected:
    // A caller who may not see the tasks gets 401 and no file.
    void DoAccept(TkvwContext& Ctx, bool& Accept) override;
    std::string GetPublicPath() override;
};

namespace vqTasksPages {

// The names of the files of Folder ending with Extension (any case), the
// extension cut, sorted; names that are not plain file names are left out.
std::vector<std::string> ListedNames(const std::string& Folder, const std::string& Extension);
// The program's commands (commands/*.ini) and scripts (scripts/*.SQL).
std::vector<std::string> CommandNames();
std::vector<std::string> ScriptNames();

// The schedule ids a task form posted: a JSON array, a text that starts with
// "[" read as one, else a text split at "," and ";"; trimmed, empty ones
// skipped, each once, in order.
std::vector<std::string> PostedScheduleIDs(const TDON_Value* AValue);

// Registers the pages in the order the module serves them.
void RegisterPages(TkvwWeb& AWeb);

} // namespace vqTasksPages
