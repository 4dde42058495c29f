// Links: toolhostunits
//
// Listing 10,000 notes through the notes API of the running program (one
// curl process fetching the 20 pages of 500 with keep-alive: the count, the
// page and each note's comment count per page, answered as JSON) beside the
// sqlite3 shell running the same statements on the same store with JSON
// output (BM_SQLiteShellList). Real time, since the work is done by other
// processes. The program is $TOOLHOST_PROGRAM, else "toolhost" beside this
// benchmark.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Both benchmarks share one lazily built TBench: a running program on a fresh HOME, its SQLite
// store filled directly through the sqlite3 shell, the curl arguments for the pages and an SQL
// script for the same listing. main sets gProgram before a benchmark first calls Bench(), since
// the host is started there. An iteration then starts one curl or one sqlite3 process and collects
// its output, whose size becomes the bytes counter.
std::string gProgram;

} // namespace

// Defined ahead of the include, so that a use of TOOLHOST_PROGRAM in the header names the
// variable, filled in at run time by main.
#define TOOLHOST_PROGRAM gProgram
#include "programs/utilityservice/tests/vqToolhost.h"

#include "bench/benchRatio.h"

#include <memory>
#include <stdexcept>

namespace {

constexpr int NoteCount = 10000;
// NoteCount has to stay a multiple of this: 10000 / 500 gives 20 pages, and a remainder would be
// dropped by the integer division.
constexpr int PageSize = 500;

// A fresh folder for the program's HOME, left for the system's clean-up of /tmp.
struct TFolder {
    TFolder() {
        // mkdtemp writes the chosen name over the X's, so this is a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/vqnotes-bench-XXXXXX";
        if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
        FPath = name;
    }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

struct TBench {
    TFolder Dir;
    std::unique_ptr<vqtest::TToolhost> Host;
    std::string Token;
    std::string Store;
    std::string Script; // what the shell runs
    std::vector<std::string> CurlArgs;
};

TBench& Bench() {
    // A local static, because the library may call a benchmark function several times while it
    // settles the iteration count; the set-up runs once.
    static TBench* bench = [] {
        auto* b = new TBench();
        b->Host = std::make_unique<vqtest::TToolhost>(b->Dir.Path(), std::vector<std::string>{"adminpassword=bench"});
        b->Store = (b->Dir.Path() / "Velqor" / "data" / "utils.sqlite").string();
        // The insert creates no table, so the program has to be up first. Note i is dated i
        // seconds back, which makes the order by updated_at unambiguous: page 1 holds notes 1 to
        // 500, page 20 holds 9501 to 10000.
        kvtest::RunTool({"sqlite3", b->Store,
                         "with recursive c(i) as (select 1 union all select i + 1 from c where i < " +
                             std::to_string(NoteCount) +
                             ") insert into notes (id, username, creator, note, state, is_public, created_at, "
                             "updated_at) select printf('%08d-0000-4000-8000-%012d', i, i), 'admin', 'admin', "
                             "'note number ' || i || ' with some **markdown** text', 'active', i % 2, "
                             "datetime('now', '-' || i || ' seconds'), datetime('now', '-' || i || ' seconds') "
                             "from c"});
        // The password hashed here has to match the one handed to the program at its start.
        const std::string login = vqtest::LogIn(*b->Host, "admin", vqtest::ClientHash("bench"));
        b->Token = vqtest::Member(login, "token");
        if (b->Token.empty()) throw std::runtime_error("no token: " + login);
        b->CurlArgs = {"-H", "Authorization: Bearer " + b->Token};
        const std::string condition = "1 = 1 and (n.state is null or n.state <> 'archived')";
        b->Script = ".mode json\n";
        for (int page = 1; page <= NoteCount / PageSize; ++page) {
            b->CurlArgs.push_back(b->Host->URL() + "/notes/api/notes?scope=all&limit=" + std::to_string(PageSize) +
                                  "&page=" + std::to_string(page));
            b->Script += "select count(*) as total from notes n where " + condition + ";\n";
            b->Script += "select n.id, n.username, n.creator, n.note, n.state, n.is_public, n.created_at, "
                         "n.updated_at, n.closed_at from notes n where " +
                         condition + " order by n.updated_at desc, n.created_at desc limit " +
                         std::to_string(PageSize) + " offset " + std::to_string((page - 1) * PageSize) + ";\n";
        }
        // Comment counts take one statement a note, so the script needs the ids themselves, read
        // after the seeding.
        const std::string ids =
            kvtest::RunTool({"sqlite3", b->Store, "select id from notes order by updated_at desc, created_at desc"});
        size_t from = 0;
        for (size_t end; (end = ids.find('\n', from)) != std::string::npos; from = end + 1)
            b->Script +=
                "select count(*) as ccount from note_comments where note = '" + ids.substr(from, end - from) + "';\n";
        return b;
    }();
    return *bench;
}

void BM_NotesAPIList(benchmark::State& State) {
    TBench& b = Bench();
    size_t bytes = 0;
    for (auto _ : State) {
        const std::string out = vqtest::TToolhost::Curl(b.CurlArgs);
        // The literal 500 has to follow PageSize.
        if (out.find("\"count\": 500") == std::string::npos) State.SkipWithError("the API listed no page of 500");
        bytes = out.size();
    }
    State.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SQLiteShellList(benchmark::State& State) {
    TBench& b = Bench();
    size_t bytes = 0;
    for (auto _ : State) {
        int status = 0;
        const std::string out = kvtest::RunTool({"sqlite3", b.Store}, b.Script, status);
        if (status != 0) State.SkipWithError("sqlite3 failed");
        bytes = out.size();
    }
    State.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_NotesAPIList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SQLiteShellList)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    const char* program = std::getenv("TOOLHOST_PROGRAM");
    // Without the variable, a benchmark started as build/vqNotes_bench in /work looks for
    // /work/build/toolhost.
    gProgram = program != nullptr ? std::string(program)
                                  : (std::filesystem::absolute(argv[0]).parent_path() / "toolhost").string();
    // UseRealTime appends "/real_time" to the reported names, so the pair is spelled with it.
    return benchRatio::RunAndCompare(argc, argv, {{"BM_NotesAPIList/real_time", "BM_SQLiteShellList/real_time"}},
                                     benchRatio::TTimeKind::Real);
}
