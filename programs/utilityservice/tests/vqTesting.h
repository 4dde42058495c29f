/*
 * Writes the given values to a real Toolhost.conf and loads them back, so a test's core reads its
 * settings from a file. Start() remembers the values and Restart() builds a new core from them on
 * the same work folder, so stored data outlives the old core. TearDown() drops the core while the
 * temporary folder still exists.
 */
#pragma once

// What the utility service's tests share (header only): a core on a
// temporary work folder, made from configuration values, installed as the
// process's core, and the store read with sqlite3.

#include "programs/utilityservice/vqCore.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace vqtest {

class TCoreFixture : public ::testing::Test {
protected:
    // A static setting, so it must be in place before a core hashes passwords, and it stays at 50
    // for later tests in the process.
    void SetUp() override { TCore::DefaultPasswordRounds = 50; }
    void TearDown() override { vqCore::SetCore(nullptr); }

    // Keys are "key" (main) or "section.key". The core becomes the
    // process's core.
    TCore& Start(const std::map<std::string, std::string>& Values) {
        FValues = Values;
        return Restart();
    }
    // The old core goes first, so two never have the same store open.
    TCore& Restart() {
        vqCore::SetCore(nullptr);
        std::map<std::string, std::map<std::string, std::string>> sections;
        for (const auto& [key, value] : FValues) {
            // Only the first dot splits: "fileserver.alias" becomes alias under [fileserver].
            const size_t dot = key.find('.');
            if (dot == std::string::npos)
                sections[""][key] = value;
            else
                sections[key.substr(0, dot)][key.substr(dot + 1)] = value;
        }
        std::filesystem::create_directories(Work());
        const std::string file = (Work() / "Toolhost.conf").string();
        {
            // The inner block closes the file before it is loaded.
            std::ofstream out(file);
            // The map sorts the empty section first, so main keys come before any section heading.
            for (const auto& [section, keys] : sections) {
                if (!section.empty()) out << "[" << section << "]\n";
                for (const auto& [key, value] : keys)
                    out << key << "=" << value << "\n";
            }
        }
        auto config = rtl::New<TConfig>();
        config->LoadFromFile(file);
        vqCore::SetCore(std::make_unique<TCore>(std::move(config), Program().string() + "/", Work().string() + "/"));
        return vqCore::Core();
    }
    void Stop() { vqCore::SetCore(nullptr); }
    TCore& Core() { return vqCore::Core(); }

    std::filesystem::path Work() const { return Dir.Path() / "work"; }
    std::filesystem::path Program() const { return Dir.Path(); }
    std::string Store() const { return (Work() / "data" / "utils.sqlite").string(); }

    std::string Query(const std::string& SQL) {
        std::string out = kvtest::RunTool({"sqlite3", Store(), SQL});
        // Drops trailing line ends, so a single value can be compared directly.
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }
    void Execute(const std::string& SQL) { kvtest::RunTool({"sqlite3", Store(), SQL}); }

    kvtest::TempDir Dir;

private:
    std::map<std::string, std::string> FValues;
};

} // namespace vqtest
