#pragma once

// The worker that runs one PostgreSQL client program for the backup tool: on a
// thread of its own it calls the job's preparation step, starts the program
// (standard error merged into its output, standard input closed), hands every
// line the program prints to the owner's log callback on the main thread, and
// after the program ended calls the job's completion step.
//
// The password never reaches the program through its arguments or its input:
// it goes into a PGPASSFILE of mode 0600 that exists only while the program runs.
// A job whose preparation or completion raises, or whose program cannot be
// started, ends with a non-zero Status, so its owner never reports it done.

#include "platform/rtl/rtlThreads.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum TkvLogKind : int { lgLog, lgStatus, lgDone, lgMessage };
using TkvOnLog = std::function<void(const std::string& text, TkvLogKind kind)>;

class TkvConsoleThread;

// The database work of a job around its program.
class TExecuteObject : public TObject {
public:
    std::string ClassName() const override { return "TExecuteObject"; }
    // Before the program starts; an exception keeps the program from starting.
    virtual void Prepare(TkvConsoleThread* thread) = 0;
    // After the program ended with status 0 (or with IgnoreError).
    virtual void Execute(TkvConsoleThread* thread) = 0;
    virtual void Unprepare(TkvConsoleThread*) {}
};

class TkvConsoleThread : public TThread {
public:
    // Status of a job that never ran its program to the end (its preparation or
    // completion raised, or the program could not be started).
    static constexpr int StatusFailed = -1;
    // Status of a program stopped by Kill().
    static constexpr int StatusKilled = 1;

    // Created suspended: the owner sets the job's fields, then starts it.
    TkvConsoleThread(std::string executable, std::string currentDirectory, std::vector<std::string> parameters,
                     TkvOnLog onLog);
    ~TkvConsoleThread() override;
    std::string ClassName() const override { return "TkvConsoleThread"; }

    const std::string& Executable() const { return FExecutable; }
    const std::string& CurrentDirectory() const { return FCurrentDirectory; }
    const std::vector<std::string>& Parameters() const { return FParameters; }
    TExecuteObject* ExecuteObject() const { return FExecuteObject.get(); }
    void SetExecuteObject(std::unique_ptr<TExecuteObject> job) { FExecuteObject = std::move(job); }
    void SetPassword(std::string password) { FPassword = std::move(password); }
    const std::string& Message() const { return FMessage; }
    void SetMessage(std::string message) { FMessage = std::move(message); }
    bool IgnoreError() const { return FIgnoreError; }
    void SetIgnoreError(bool value) { FIgnoreError = value; }
    // The program's exit status: 0 until it ended; StatusFailed or StatusKilled.
    int Status() const { return FStatus.load(); }

    // Hands the text to the owner's callback on the main thread and waits for it.
    void Log(const std::string& text, TkvLogKind kind);
    // Ends a running program (its status becomes 1).
    void Kill();

    // The folder the child starts in: the folder of this process's executable.
    static std::string ProgramFolder();
    // The line of a password file that matches every server, database and user
    // (":" and "\" escaped).
    static std::string PassFileLine(const std::string& password);

protected:
    void Execute() override;
    virtual void DoOnLog();

private:
    void RunProgram();
    void ReadStream(int fd);

    std::string FExecutable;
    std::string FCurrentDirectory;
    std::vector<std::string> FParameters;
    std::unique_ptr<TExecuteObject> FExecuteObject;
    TkvOnLog FOnLog;
    std::string FPassword;
    std::string FMessage;
    bool FIgnoreError = false;
    std::atomic<int> FStatus{0};
    std::mutex FProcessMutex;
    int FPid = -1;
    std::atomic<bool> FKilled{false};
    std::string FLogText;
    TkvLogKind FLogKind = lgLog;
};
