// Links: gridworks frameheart toolkit
//
// The file tree over a generated folder of 100,000 files (a tenth of them
// "pdf" in mixed letter case, sizes on both sides of 10 KiB, 100 folders of
// 1,000 files), filtered by the masks "pdf" and the lower bound 10 KiB,
// beside find -iname '*.pdf' -size +10239c over the same folder, in one run.
// Both read the directory entries and their sizes from the same page cache;
// the tree also makes a node per accepted file and drops empty folders.

#include "bench/benchRatio.h"
#include "framework/dbcontrols/prmFileTree.h"

#include "platform/toolkit/tkForms.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int cFolders = 100;
constexpr int cFilesPerFolder = 1000;

// Made once per run and removed at exit; sizes are set by truncation, so the
// folder takes entries, not data blocks.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string path = (fs::temp_directory_path() / "prmFileTree_bench.XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr) std::abort();
        for (int f = 0; f < cFolders; ++f) {
            const fs::path dir = fs::path(path) / ("folder" + std::to_string(f));
            fs::create_directories(dir);
            for (int i = 0; i < cFilesPerFolder; ++i) {
                const bool pdf = i % 10 == 0;
                const std::string name = "file" + std::to_string(i) + (pdf ? (i % 20 == 0 ? ".pdf" : ".PDF") : ".txt");
                const fs::path file = dir / name;
                { std::ofstream(file, std::ios::binary); }
                fs::resize_file(file, i % 3 == 0 ? 10239 : 10240 + i);
            }
        }
        std::atexit([] { fs::remove_all(Folder()); });
        return path;
    }();
    return folder;
}

void BM_FileTreeFilter(benchmark::State& state) {
    tkForms::EnsureApplication();
    const std::string folder = Folder();
    Integer files = 0;
    for (auto _ : state) {
        TprmFileTree tree;
        TprmFileFilters filters;
        filters.Masks = "pdf";
        filters.MinSize = 10;
        tree.BuildTree(folder, filters);
        files = tree.FilesInfo().FilesCount;
        benchmark::DoNotOptimize(files);
    }
    state.counters["files"] = files;
}

// find's output goes to /dev/null; its time is the child's wall time.
void BM_FindFilter(benchmark::State& state) {
    const std::string folder = Folder();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::string arg0 = "find", iname = "-iname", pattern = "*.pdf", size = "-size", bound = "+10239c";
        std::string root = folder;
        char* argv[] = {arg0.data(), root.data(), iname.data(), pattern.data(), size.data(), bound.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("find cannot be started");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
}

BENCHMARK(BM_FileTreeFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return benchRatio::RunAndCompare(argc, argv, {{"BM_FileTreeFilter", "BM_FindFilter"}}, benchRatio::TTimeKind::Real);
}
