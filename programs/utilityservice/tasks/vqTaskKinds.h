#pragma once

// The task kinds: "PGBackup" (pg_dump of one database into the files
// folder), "Universal" (a program described by commands/<name>.ini beside
// the service), "Script" (scripts/<name>.SQL run on a PostgreSQL database)
// and "Mail" (one message through the SMTP client).
//
// Names that reach the file system or pg_dump are checked first: a command
// or script name is a plain file name of its folder (no folder part, no
// leading "."), and a database name holds letters, digits, "_", "$", "-"
// and "." only, never at its start a "-" or "." (so it can be neither an
// option, a path nor a connection string). pg_dump gets it as --dbname=.

#include "programs/utilityservice/tasks/vqProcessRunner.h"
#include "programs/utilityservice/tasks/vqTasks.h"

#include <string>

class TCommandTask : public TTask {
public:
    void Execute(std::string& Output, bool& Success) override;
    // What to run; raises with a message when the parameters allow no run.
    virtual void GetCommand(TProcessCommand& Command) = 0;
};

class TPGBackupTask : public TCommandTask {
public:
    std::string GetClassName() const override { return "PGBackup"; }
    void GetCommand(TProcessCommand& Command) override;
};

class TUniversalTask : public TCommandTask {
public:
    std::string GetClassName() const override { return "Universal"; }
    void GetCommand(TProcessCommand& Command) override;
};

class TScriptTask : public TTask {
public:
    std::string GetClassName() const override { return "Script"; }
    void Execute(std::string& Output, bool& Success) override;
};

class TMailTask : public TTask {
public:
    std::string GetClassName() const override { return "Mail"; }
    void Execute(std::string& Output, bool& Success) override;

private:
    std::string FHost, FUsername, FPassword, FPort, FFrom, FTo, FSubject, FBody;
    bool FUseSSL = false;
};

namespace vqTaskKinds {

bool IsDatabaseName(const std::string& AName);

} // namespace vqTaskKinds
