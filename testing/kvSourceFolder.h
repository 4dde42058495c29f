#pragma once

// The source folder of a test program (the folder whose tests/ it runs), so a
// test reaches its helper scripts and data files whatever the current folder:
//
//   command.Args = {"/usr/bin/python3", kvtest::SourcePath("tests/peer.py")};
//   const std::string text = kvtest::ReadSourceFile("tests/fixtures/a.conf");
//   kvtest::ExpectGoldenFile(html, "tests/golden/page.html");
//
// kv_tests (cmake/Deliverables.cmake) gives every test program the definition
// of kvtest::SourceFolder in a small generated source, so the folder's path
// never reaches the command line of the tests' own sources.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace kvtest {

// An absolute path, without a final "/".
extern const char* const SourceFolder;

// Relative: a path from the source folder ("tests/x.py", "../objects/tests/x.py").
inline std::string SourcePath(std::string_view Relative) {
    return std::string(SourceFolder) + "/" + std::string(Relative);
}

// The bytes of a data file at a path from the source folder. A file that is
// missing or cannot be read fails the calling test, naming its path, and gives
// an empty text.
inline std::string ReadSourceFile(std::string_view Relative) {
    const std::string path = SourcePath(Relative);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        ADD_FAILURE() << "missing test data file " << path;
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.is_open() || file.bad()) ADD_FAILURE() << "unreadable test data file " << path;
    return text;
}

// True when KV_UPDATE_GOLDEN=1: golden files are written, not compared.
inline bool UpdatingGoldenFiles() {
    const char* update = std::getenv("KV_UPDATE_GOLDEN");
    return update && std::string_view(update) == "1";
}

// Compares Actual with the golden file at a path from the source folder; with
// KV_UPDATE_GOLDEN=1 writes Actual into that file instead. A missing golden
// file fails the test.
inline void ExpectGoldenFile(const std::string& Actual, std::string_view Relative) {
    const std::string path = SourcePath(Relative);
    if (UpdatingGoldenFiles()) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << Actual;
        if (!file.flush()) ADD_FAILURE() << "cannot write golden file " << path;
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        ADD_FAILURE() << "missing golden file " << path << " (KV_UPDATE_GOLDEN=1 writes it)";
        return;
    }
    EXPECT_EQ(Actual, ReadSourceFile(Relative)) << "golden file " << path;
}

} // namespace kvtest
