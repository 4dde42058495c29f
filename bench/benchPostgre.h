#pragma once

// What the PostgreSQL benchmarks share (header only): the cluster they run
// on, psql as the peer, run with an argument vector (never a shell), and the
// typed reading of their rows.
//
// The cluster comes from KV_BENCH_PG (or KV_TEST_PG): a libpq connection
// string of its maintenance database, as scripts/pgcluster prints it
// ("host=127.0.0.1 port=N user=postgres dbname=postgres").

#include "base/db/kvcConnections.h"

#include "base/commons/kvFields.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace benchPostgre {

inline std::string ClusterInfo() {
    for (const char* name : {"KV_BENCH_PG", "KV_TEST_PG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
    return {};
}

// The value of one keyword of a connection string of the form above.
inline std::string InfoValue(const std::string& Info, const std::string& Keyword) {
    std::istringstream words(Info);
    std::string word;
    while (words >> word)
        if (word.rfind(Keyword + "=", 0) == 0) return word.substr(Keyword.size() + 1);
    return {};
}

// The connection string of database Database of the cluster.
inline std::string DatabaseInfo(const std::string& Database) {
    const std::string info = ClusterInfo();
    return "host=" + InfoValue(info, "host") + " port=" + InfoValue(info, "port") + " user=" + InfoValue(info, "user") +
           " dbname=" + Database;
}

// Runs a program with an argument vector, its output to /dev/null; raises
// when it fails.
inline void Run(const std::vector<std::string>& Args) {
    std::vector<char*> argv;
    for (const std::string& arg : Args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("Cannot run " + Args[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(Args[0] + " failed");
}

// Runs First with its output piped into Second, whose output goes to the
// file Target (made anew), as the shell line "First | Second > Target" with
// pipefail would, but without a shell; raises when either fails.
inline void RunPiped(const std::vector<std::string>& First, const std::vector<std::string>& Second,
                     const std::string& Target) {
    const auto argvOf = [](const std::vector<std::string>& Args) {
        std::vector<char*> argv;
        for (const std::string& arg : Args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        return argv;
    };
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("Cannot make a pipe");
    const int target = ::open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (target < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        throw std::runtime_error("Cannot write " + Target);
    }
    const auto spawn = [&](const std::vector<std::string>& Args, int In, int Out) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (In >= 0) posix_spawn_file_actions_adddup2(&actions, In, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, Out, STDOUT_FILENO);
        std::vector<char*> argv = argvOf(Args);
        pid_t pid = 0;
        const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : pid_t(-1);
    };
    const pid_t first = spawn(First, -1, pipe[1]);
    const pid_t second = first > 0 ? spawn(Second, pipe[0], target) : pid_t(-1);
    ::close(pipe[0]);
    ::close(pipe[1]);
    ::close(target);
    const auto succeeded = [](pid_t Pid) {
        if (Pid <= 0) return false;
        int status = 0;
        ::waitpid(Pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    const bool firstDone = succeeded(first);
    const bool secondDone = succeeded(second);
    if (!firstDone) throw std::runtime_error(First[0] + " failed");
    if (!secondDone) throw std::runtime_error(Second[0] + " failed");
}

// The psql program itself: Debian's "psql" on the PATH is a Perl wrapper that
// would add its own start-up to every peer run. KV_PSQL overrides.
// A benchmark's size from the environment variable Name: its value when it
// is a whole number of at least Least, else Default.
inline long long SizeFromEnvironment(const char* Name, long long Default, long long Least = 1) {
    const char* text = std::getenv(Name);
    if (text == nullptr || *text == '\0') return Default;
    const long long value = std::atoll(text);
    return value >= Least ? value : Default;
}

inline std::string PsqlProgram() {
    if (const char* value = std::getenv("KV_PSQL"); value != nullptr && *value != '\0') return value;
    const char* real = "/usr/lib/postgresql/15/bin/psql";
    return ::access(real, X_OK) == 0 ? real : "psql";
}

// A benchmark times only work whose rows equal the peer's: when vSame is
// false, what each side stored goes to /tmp/kv_bench_<vName>_ours.txt and
// _psql.txt for a diff, and the run stops naming vWho and both files.
inline void RequireSameRows(bool vSame, const std::string& vName, const std::string& vWho, const std::string& vOurs,
                            const std::string& vPeer) {
    if (vSame) return;
    const std::string ours = "/tmp/kv_bench_" + vName + "_ours.txt";
    const std::string peer = "/tmp/kv_bench_" + vName + "_psql.txt";
    std::ofstream(ours) << vOurs;
    std::ofstream(peer) << vPeer;
    throw std::runtime_error(vWho + " and psql stored other rows: see " + ours + " and " + peer);
}

// psql without a start-up file, quiet, stopping at the first error.
inline void Psql(const std::string& Info, const std::vector<std::string>& Args) {
    static const std::string program = PsqlProgram();
    std::vector<std::string> args{program, "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", Info};
    args.insert(args.end(), Args.begin(), Args.end());
    Run(args);
}

// psql's unaligned rows of SQL on Info as it prints them, one line a row
// (cells joined by "|" unless Options say otherwise, e.g. {"-F", " "}): the
// output goes to a file of its own, read back and removed.
inline std::string PsqlText(const std::string& Info, const std::string& SQL,
                            const std::vector<std::string>& Options = {}) {
    static int count = 0;
    const std::string file = "/tmp/bench_" + std::to_string(::getpid()) + "_out" + std::to_string(++count) + ".txt";
    std::string text;
    try {
        std::vector<std::string> args{"-At", "-o", file};
        args.insert(args.end(), Options.begin(), Options.end());
        args.insert(args.end(), {"-c", SQL});
        Psql(Info, args);
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (...) {
        ::unlink(file.c_str());
        throw;
    }
    ::unlink(file.c_str());
    return text;
}

// Each line of PsqlText given to Line in turn, read from psql's file a line
// at a time: a million rows' text is never held whole (whose heap a report
// run after it would find grown).
inline void PsqlEachLine(const std::string& Info, const std::string& SQL,
                         const std::function<void(std::string_view)>& Line) {
    static int count = 0;
    const std::string file = "/tmp/bench_" + std::to_string(::getpid()) + "_lines" + std::to_string(++count) + ".txt";
    try {
        Psql(Info, {"-At", "-o", file, "-c", SQL});
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            Line(line);
    } catch (...) {
        ::unlink(file.c_str());
        throw;
    }
    ::unlink(file.c_str());
}

// The lines of PsqlText.
inline std::vector<std::string> PsqlLines(const std::string& Info, const std::string& SQL,
                                          const std::vector<std::string>& Options = {}) {
    std::istringstream text(PsqlText(Info, SQL, Options));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The first line of PsqlText; empty when SQL answers no row.
inline std::string PsqlFirstLine(const std::string& Info, const std::string& SQL,
                                 const std::vector<std::string>& Options = {}) {
    const std::vector<std::string> lines = PsqlLines(Info, SQL, Options);
    return lines.empty() ? std::string() : lines.front();
}

// A psql script written to a file of its own for "psql -f", removed when the
// value goes.
class TScriptFile {
public:
    explicit TScriptFile(const std::string& Script)
        : FPath("/tmp/bench_" + std::to_string(::getpid()) + "_" + std::to_string(++Count()) + ".sql") {
        std::ofstream file(FPath);
        file << Script;
        if (!file) throw std::runtime_error("cannot write " + FPath);
    }
    TScriptFile(const TScriptFile&) = delete;
    TScriptFile& operator=(const TScriptFile&) = delete;
    ~TScriptFile() { ::unlink(FPath.c_str()); }
    const std::string& Path() const { return FPath; }

private:
    static int& Count() {
        static int count = 0;
        return count;
    }
    std::string FPath;
};

// A new empty database Database of the cluster (one of that name is dropped
// first); its connection string.
inline std::string NewDatabase(const std::string& Database) {
    const std::string maintenance = ClusterInfo();
    Psql(maintenance, {"-c", "drop database if exists " + Database});
    Psql(maintenance, {"-c", "create database " + Database});
    return DatabaseInfo(Database);
}

// A document posted through a form beside one psql script writing the same
// document: what the form benchmarks share. Both write the firm database
// Database; StoredRows gives the header and lines of the documents a where
// clause picks, as text, so that the two sides can be compared.
struct TFormPost {
    std::string Database;
    std::string Table;
    std::string IDField;
    int Lines = 0;
    std::function<void()> NewDocument;
    std::function<Int64()> Post;
    std::function<std::string()> Script;
    std::function<std::string(const std::string&)> StoredRows;
};

// Posts once through the form and once through psql, once per process, and
// throws when the two stored other rows.
inline void ComparePosts(const TFormPost& Form) {
    static bool compared = false;
    if (compared) return;
    Form.NewDocument();
    const Int64 ours = Form.Post();
    const TScriptFile script(Form.Script());
    Psql(DatabaseInfo(Form.Database), {"-f", script.Path()});
    const std::string id = "\"" + Form.IDField + "\"";
    const std::string stored = Form.StoredRows(id + " = " + std::to_string(ours));
    const std::string peer = Form.StoredRows(id + " = (select max(" + id + ") from \"" + Form.Table + "\")");
    if (stored.size() < static_cast<size_t>(Form.Lines) || stored != peer) {
        std::fprintf(stderr, "form:\n%s\npsql:\n%s\n", stored.c_str(), peer.c_str());
        throw std::runtime_error("the form and psql stored other rows");
    }
    std::printf("the form and psql store the same header and %d lines\n", Form.Lines);
    compared = true;
}

// The form's side: a new document untimed, its post timed.
inline void RunFormPosts(benchmark::State& State, const TFormPost& Form) {
    ComparePosts(Form);
    for (auto _ : State) {
        State.PauseTiming();
        Form.NewDocument();
        State.ResumeTiming();
        benchmark::DoNotOptimize(Form.Post());
    }
    State.SetItemsProcessed(State.iterations() * Form.Lines);
}

// The peer's side: the same script through psql each time.
inline void RunPsqlPosts(benchmark::State& State, const TFormPost& Form) {
    ComparePosts(Form);
    const std::string firm = DatabaseInfo(Form.Database);
    const TScriptFile script(Form.Script());
    for (auto _ : State)
        Psql(firm, {"-f", script.Path()});
    State.SetItemsProcessed(State.iterations() * Form.Lines);
}

// Reads every value of the current row of a table of (bigint, text,
// numeric, int, timestamp) typed, as a module reads them.
inline void ReadTypedRow(const TkvcFields& Fields) {
    Int64 sum = kvFields::ReadAsInt64(Fields.Items(0));
    size_t length = kvFields::ReadAsString(Fields.Items(1)).size();
    sum += kvFields::ReadAsCurrency(Fields.Items(2)).Raw();
    sum += kvFields::ReadAsInteger(Fields.Items(3));
    sum += static_cast<Int64>(kvFields::ReadAsDateTime(Fields.Items(4)).Value);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(length);
}

} // namespace benchPostgre
