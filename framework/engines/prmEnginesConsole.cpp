/*
 * Runs a console program on a worker thread through pipes, relays its output as log calls queued
 * for the main thread, and uses this to create the local PostgreSQL cluster. CheckDB guards the
 * data folder, puts the password in a private temporary file and hands initdb to Launch, which
 * pumps the queued calls until the thread has ended. The worker reads one prompt, types the
 * password if it has one, closes the input and reads the rest line by line. FProcessLock covers
 * the moments when the process object appears and goes, because Kill may come from another thread.
 */
#include "framework/engines/prmEngines.h"

#include "framework/objects/prmUtils.h"
#include "framework/protocols/prmPipes.h"
#include "framework/protocols/prmProcess.h"

#include "platform/rtl/rtlCodePages.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// --- TkvConsoleThread -------------------------------------------------------------------

TkvConsoleThread::TkvConsoleThread(std::string vExecutable, std::string vCurrentDirectory, std::string vParameters,
                                   TkvOnLog vOnLog)
    : TThread(true), FExecutable(std::move(vExecutable)), FCurrentDirectory(std::move(vCurrentDirectory)),
      FParameters(std::move(vParameters)), FOnLog(std::move(vOnLog)) {}

TkvConsoleThread::~TkvConsoleThread() {
    // Log calls still queued for this thread are dropped with it.
    TThread::RemoveQueuedEvents(this);
}

void TkvConsoleThread::SetExecuteObject(std::unique_ptr<TExecuteObject> Value) {
    if (Value.get() != FExecuteObject.get()) FExecuteObject = std::move(Value);
}

// The lock keeps the worker from releasing the process between the test and Terminate. Before the
// process object exists, and after it is gone, the call does nothing.
void TkvConsoleThread::Kill() {
    const std::lock_guard lock(FProcessLock);
    if (FProcess) (void)FProcess->Terminate(1);
}

void TkvConsoleThread::Log(const std::string& S, TkvLogKind Kind) {
    DoOnLog(S, Kind);
}

void TkvConsoleThread::DoOnLog(const std::string& S, TkvLogKind Kind) {
    if (!FOnLog) return;
    // The queued call carries its own copy of the handler, so a later SetOnLog does not redirect
    // text that was logged before it.
    TkvOnLog handler = FOnLog;
    TThread::Queue(this, [handler, S, Kind] { handler(S, Kind); });
}

// A prompt usually ends without a line feed, and the program then waits for its answer. Waiting
// here for a whole line would leave both sides waiting, so one read takes whatever has come.
void TkvConsoleThread::ReadPrompt() {
    char buffer[80];
    const int32_t count = FProcess->Output()->Read(buffer, sizeof buffer);
    if (count > 0) Log(rtl::AnsiToUtf8(std::string_view(buffer, static_cast<size_t>(count))), lgLog);
}

void TkvConsoleThread::ReadStream() {
    std::string pending;
    char buffer[4096];
    try {
        // The stop request is seen only between reads; a read that is waiting for output has to
        // return first.
        while (!Terminated()) {
            const int32_t count = FProcess->Output()->Read(buffer, sizeof buffer);
            if (count <= 0) break;
            pending.append(buffer, static_cast<size_t>(count));
            // One read may hold several lines or part of one: from "a\nb\nc" the lines "a\n" and
            // "b\n" are logged, and "c" stays until more output completes it.
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                Log(pending.substr(0, end + 1), lgLog); // the line end stays
                pending.erase(0, end + 1);
            }
        }
        // The last piece may have no line end, or the loop may have stopped in the middle of a
        // line.
        if (!pending.empty()) Log(pending, lgLog);
    } catch (const std::exception&) {
        // A broken pipe ends the reading; a program told to stop is stopped.
        if (Terminated() && FProcess->Running()) (void)FProcess->Terminate(0);
    }
}

void TkvConsoleThread::TypePassword() {
    const std::string line = FPassword + "\r\n";
    FProcess->Input()->WriteBuffer(line.data(), static_cast<int32_t>(line.size()));
}

void TkvConsoleThread::RunProgram() {
    {
        // Only this thread changes the pointer, so its own later reads need no lock; the changes
        // do, because Kill reads it from elsewhere.
        const std::lock_guard lock(FProcessLock);
        FProcess = rtl::New<TProcess>();
    }
    FProcess->SetExecutable(FExecutable);
    TStringList arguments;
    prmProcess::CommandToList(FParameters, arguments);
    FProcess->SetParameters(arguments);
    // With errors merged into the output there is one pipe to drain; a second one that nobody read
    // could fill up and block the program.
    FProcess->SetOptions({poUsePipes, poStderrToOutPut, poNoConsole});
    FProcess->SetShowWindow(swoHIDE);
    FProcess->SetStartupOptions({suoUseShowWindow});
    FProcess->SetConsoleTitle("Console");
    FProcess->SetInheritHandles(true);
    FProcess->SetCurrentDirectory(prmEngines::Core()->AppPath());
    Status = 0;
    // Prepare runs before the program starts and before Message is logged, so the step can still
    // change the thread's public fields.
    if (FExecuteObject) FExecuteObject->Prepare(*this);
    Log(Message, lgStatus);
    // The arguments are logged in full, so a secret does not belong in them; the password travels
    // through the input instead.
    std::string line = FExecutable + " ";
    for (Integer i = 0; i < arguments.Count(); ++i) line += arguments.Strings(i) + " ";
    Log(line, lgLog);
    FProcess->Execute();
    ReadPrompt();
    if (FProcess->Running() && FProcess->Input() && !FPassword.empty()) {
        // A new password is asked for twice: the password and its confirmation.
        TypePassword();
        ReadPrompt();
        TypePassword();
    }
    // The program now finds the end of its input, so a further question does not keep it waiting,
    // with ReadStream waiting in turn for its output.
    FProcess->CloseInput();
    // The output is drained before the wait: a program facing a full pipe stops until someone
    // reads, and would never exit.
    ReadStream();
    (void)FProcess->WaitOnExit();
    // The status has to be taken while the process object still exists.
    Status = FProcess->ExitStatus();
    {
        const std::lock_guard lock(FProcessLock);
        FProcess.reset();
    }
    // The step runs after the process object is gone, so Kill has no effect on it.
    if ((IgnoreError || Status == 0) && FExecuteObject) FExecuteObject->Execute(*this);
}

void TkvConsoleThread::Execute() {
    try {
        RunProgram();
    } catch (const std::exception& E) {
        Log(E.what(), lgMessage);
        Log(Message + " return: " + std::to_string(Status), lgLog);
        // Ownership is moved out under the lock and the wait happens outside it. A Kill arriving
        // from now on finds no process and returns at once instead of waiting for the lock.
        std::unique_ptr<TProcess> process;
        {
            const std::lock_guard lock(FProcessLock);
            process = std::move(FProcess);
        }
        if (process && process->Running()) (void)process->WaitOnExit();
        throw;
    }
    Log(Message + " return: " + std::to_string(Status), lgLog);
}

// --- TkvPGConsole -----------------------------------------------------------------------

namespace {

// Lock guards Value and Set together, so a reader never sees the flag of one setting with the text
// of another.
struct TPGBinSetting {
    std::mutex Lock;
    std::string Value;
    bool Set = false;
};

TPGBinSetting& PGBinSetting() {
    static TPGBinSetting setting;
    return setting;
}

// A folder only this user may enter, with the password file in it; both go
// when the object does.
class TPasswordFile {
public:
    explicit TPasswordFile(const std::string& Password) {
        // mkdtemp replaces the six X characters in place, so the string afterwards holds the real
        // name; the folder it makes is open to its owner only.
        std::string folder = (std::filesystem::temp_directory_path() / "kvpgXXXXXX").string();
        if (!::mkdtemp(folder.data())) rtl::RaiseCannot<EprmException>("create folder", folder);
        FFolder = folder;
        FFile = FFolder + "/pwfile";
        // O_EXCL refuses a name that already exists, and the mode gives read and write to the
        // owner alone.
        const int fd = ::open(FFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) rtl::RaiseCannot<EprmException>("create file", FFile);
        const std::string line = Password + "\n";
        // A short write counts as a failure, since initdb would otherwise take a cut password.
        const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
        if (!written) rtl::RaiseCannot<EprmException>("write file", FFile);
    }
    ~TPasswordFile() {
        std::error_code error;
        std::filesystem::remove_all(FFolder, error);
    }
    // A copy's destructor would remove the folder while the other object still names it.
    TPasswordFile(const TPasswordFile&) = delete;
    TPasswordFile& operator=(const TPasswordFile&) = delete;
    const std::string& FileName() const { return FFile; }

private:
    std::string FFolder;
    std::string FFile;
};

} // namespace

std::string TkvPGConsole::PGBin() {
    TPGBinSetting& setting = PGBinSetting();
    {
        const std::lock_guard lock(setting.Lock);
        if (setting.Set) return setting.Value;
    }
    return prmEngines::Core()->AppPath() + "pgserver/bin";
}

void TkvPGConsole::SetPGBin(const std::string& Value) {
    TPGBinSetting& setting = PGBinSetting();
    const std::lock_guard lock(setting.Lock);
    setting.Value = Value;
    // An empty value clears the setting, and PGBin goes back to the installation's folder.
    setting.Set = !Value.empty();
}

std::string TkvPGConsole::PGData() {
    return prmUtils::GetVQRoamingFolder() + "pgdata";
}

void TkvPGConsole::Start(const std::function<void()>& /*vData*/) {
    (void)CheckDB();
}

namespace {

// Undoes a data folder that initdb did not finish: a folder made for it goes,
// one that was there empty is emptied again, and one that held files before
// is left as it was (initdb refuses it).
class TDataFolderGuard {
public:
    explicit TDataFolderGuard(std::string Folder) : FFolder(std::move(Folder)) {
        std::error_code error;
        // The state of the folder is noted before initdb writes to it. A folder that holds files,
        // or cannot be examined, matches neither branch and keeps TUndo::Nothing.
        if (!std::filesystem::is_directory(FFolder, error)) {
            std::filesystem::create_directories(FFolder, error);
            if (error) rtl::RaiseCannot<EprmException>("create folder", FFolder);
            FUndo = TUndo::Remove;
        } else if (std::filesystem::is_empty(FFolder, error) && !error) {
            FUndo = TUndo::Empty;
        }
    }
    // Runs on every way out of CheckDB, an exception included, and undoes the folder unless Keep
    // was called. A folder that existed before keeps its own entry, with its owner and
    // permissions; only its contents go.
    ~TDataFolderGuard() {
        std::error_code error;
        if (FUndo == TUndo::Remove) std::filesystem::remove_all(FFolder, error);
        if (FUndo != TUndo::Empty) return;
        for (const auto& entry : std::filesystem::directory_iterator(FFolder, error))
            std::filesystem::remove_all(entry.path(), error);
    }
    TDataFolderGuard(const TDataFolderGuard&) = delete;
    TDataFolderGuard& operator=(const TDataFolderGuard&) = delete;
    void Keep() { FUndo = TUndo::Nothing; }

private:
    enum class TUndo { Nothing, Remove, Empty };
    std::string FFolder;
    TUndo FUndo = TUndo::Nothing;
};

} // namespace

bool TkvPGConsole::CheckDB() {
    const std::string data = PGData();
    std::error_code error;
    // PG_VERSION is written by initdb once the cluster is complete.
    if (std::filesystem::exists(data + "/PG_VERSION", error)) return true;
    // A missing initdb gives false before the password is looked at, so an empty password raises
    // only when there is a program to run.
    if (!std::filesystem::exists(PGInitDB(), error)) return false;
    if (FPassword.empty())
        throw EprmException("Cannot create the database cluster \"" + data + "\": the superuser password is empty");
    // Destruction goes in reverse order: the password file is removed first, then the data folder
    // is undone if need be.
    TDataFolderGuard guard(data);
    const TPasswordFile password(FPassword);
    // Local connections are this system user's own (peer); over TCP the
    // superuser must give the password.
    const std::string arguments = " -D \"" + data + "\" -U postgres --pwfile \"" + password.FileName() +
                                  "\" --auth-local=peer --auth-host=scram-sha-256 --encoding=UTF8";
    // Both signs are required: status 0 without PG_VERSION counts as a failure. The console
    // password is empty because initdb takes it from the file, so nothing is typed.
    const bool made = Launch("Init database folder", PGInitDB(), arguments, "") == 0 &&
                      std::filesystem::exists(data + "/PG_VERSION", error);
    if (made) guard.Keep();
    return made;
}

Integer TkvPGConsole::Launch(const std::string& vTitle, const std::string& vProgram, const std::string& vArguments,
                             const std::string& vPassword) {
    // The handler captures this console, which stays alive throughout because Launch returns only
    // after the thread has ended and its calls are delivered.
    auto thread = std::make_unique<TkvConsoleThread>(
        vProgram, PGBin(), vArguments, [this](const std::string& S, TkvLogKind Kind) { Log(S, Kind); });
    thread->SetPassword(vPassword);
    thread->Message = vTitle;
    thread->IgnoreError = true;
    thread->Start();
    // The queued log calls are delivered while waiting, on this (the main) thread.
    while (!thread->Finished()) (void)rtl::ProcessPending(20);
    (void)thread->WaitFor();
    // Calls queued between the last turn of the loop above and the thread's end are delivered
    // here; the thread's destructor would drop them.
    while (rtl::ProcessPending(0)) {
    }
    return thread->Status;
}

void TkvPGConsole::Log(const std::string& S, TkvLogKind /*Kind*/) {
    prmClasses::LogWriteln(S);
}
