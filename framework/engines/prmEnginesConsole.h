#pragma once

// The console thread and the PostgreSQL console: part of the unit prmEngines;
// include "framework/engines/prmEngines.h".
//
// TkvConsoleThread runs one console program on a worker thread with its input
// and output on pipes (errors merged into the output), answers a password
// prompt through the input when given a password, and hands every piece of
// output to its log handler on the main thread, in order. TkvPGConsole
// prepares the local PostgreSQL cluster with initdb: the superuser's password
// goes through a file only its owner may read (--pwfile), removed afterwards,
// never through the terminal or the command line.

#include "framework/objects/prmClasses.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class TProcess;
class TkvConsoleThread;

enum TkvLogKind : int { lgLog, lgStatus, lgDone, lgMessage };

using TkvOnLog = std::function<void(const std::string& S, TkvLogKind Kind)>;

// A step bound to a console thread: prepared before the program starts, run
// after it succeeded (or whatever its status, with IgnoreError).
class TExecuteObject : public TObject {
public:
    std::string ClassName() const override { return "TExecuteObject"; }
    virtual void Prepare(TkvConsoleThread& ConsoleThread) = 0;
    virtual void Execute(TkvConsoleThread& ConsoleThread) = 0;
    virtual void Unprepare(TkvConsoleThread& /*ConsoleThread*/) {}
};

class TkvConsoleThread : public TThread {
public:
    // Suspended; frees itself when it ends unless told otherwise.
    TkvConsoleThread(std::string vExecutable, std::string vCurrentDirectory, std::string vParameters,
                     TkvOnLog vOnLog);
    ~TkvConsoleThread() override;
    std::string ClassName() const override { return "TkvConsoleThread"; }

    TExecuteObject* ExecuteObject() const { return FExecuteObject.get(); }
    void SetExecuteObject(std::unique_ptr<TExecuteObject> Value);
    const TkvOnLog& OnLog() const { return FOnLog; }
    void SetOnLog(TkvOnLog Value) { FOnLog = std::move(Value); }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& Value) { FPassword = Value; }

    // Ends the running program with exit code 1; from any thread.
    void Kill();
    // Queues one call of OnLog with the text and kind for the main thread.
    void Log(const std::string& S, TkvLogKind Kind);

    Integer Status = 0;
    bool IgnoreError = false;
    std::string Message;

protected:
    void Execute() override;
    virtual void DoOnLog(const std::string& S, TkvLogKind Kind);
    // One read of at most 80 bytes of output (waits for the program to write or end).
    virtual void ReadPrompt();
    // The output, line by line, until it ends or the thread is told to stop.
    virtual void ReadStream();

private:
    void RunProgram();
    void TypePassword();
    std::string FExecutable;
    std::string FCurrentDirectory;
    std::string FParameters;
    std::unique_ptr<TExecuteObject> FExecuteObject;
    TkvOnLog FOnLog;
    std::string FPassword;
    std::mutex FProcessLock;
    std::unique_ptr<TProcess> FProcess;
};

class TkvPGConsole : public TObject {
public:
    std::string ClassName() const override { return "TkvPGConsole"; }

    // The folder of the PostgreSQL programs: the setting PGBin, by default the
    // installation's "pgserver/bin".
    static std::string PGBin();
    static void SetPGBin(const std::string& Value);
    static std::string PGInitDB() { return PGBin() + "/initdb"; }
    static std::string PGCtl() { return PGBin() + "/pg_ctl"; }
    // The roaming folder's "pgdata".
    static std::string PGData();

    // The superuser's ("postgres") password: a setting, never built in.
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& Value) { FPassword = Value; }

    void Start(const std::function<void()>& vData);
    // True when the data folder holds a cluster (its PG_VERSION), or initdb
    // made one (status 0): local connections by peer, TCP ones by password
    // (SCRAM). False without initdb, or when it failed: what it left of the
    // folder is removed, so the next call tries again. An empty Password
    // raises EprmException.
    [[nodiscard]] bool CheckDB();
    // Runs the program to its end on a console thread; its exit status.
    Integer Launch(const std::string& vTitle, const std::string& vProgram, const std::string& vArguments,
                   const std::string& vPassword);
    void Log(const std::string& S, TkvLogKind Kind);

private:
    std::string FPassword;
};
