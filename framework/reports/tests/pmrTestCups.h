#pragma once

// The throw-away CUPS server of a test program (tests/cupsd-test.sh): started
// on first use with its own folder and loopback port, pointed at by
// CUPS_SERVER, stopped when the program ends. Its queues pmrA (the default)
// and pmrB keep every job in the spool folder, where Jobs() reads them.

#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pmrtest {

struct TCupsJob {
    std::string Queue;
    int ID = 0;
    std::string Document; // the spooled file as the program sent it
};

// The value pdfinfo gives for a field of a PDF file ("Pages", "Page size", "Title").
inline std::string PdfInfo(const std::string& File, const std::string& Field) {
    std::istringstream lines(kvtest::RunTool({"pdfinfo", File}));
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, Field.size() + 1, Field + ":") != 0) continue;
        const size_t start = line.find_first_not_of(' ', Field.size() + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

// The text pdftotext reads from a PDF file, in logical order: Arabic
// presentation forms folded to their letters (NFKC) and direction marks removed.
inline std::string PdfText(const std::string& File) {
    const std::string text = kvtest::RunTool({"pdftotext", File, "-"});
    int status = 0;
    return kvtest::RunTool({"python3", "-c",
                            "import sys, unicodedata\n"
                            "t = unicodedata.normalize('NFKC', sys.stdin.read())\n"
                            "sys.stdout.write(''.join(c for c in t if c not in '\\u200e\\u200f\\u202a\\u202b"
                            "\\u202c\\u202d\\u202e'))"},
                           text, status);
}

class TTestCups {
public:
    static TTestCups& Instance() {
        static TTestCups server;
        return server;
    }
    bool Running() const { return !FServer.empty(); }
    const std::string& Error() const { return FError; }
    const std::string& Server() const { return FServer; }

    // The jobs the server holds, oldest first.
    std::vector<TCupsJob> Jobs() const {
        int status = 0;
        const std::string listing = kvtest::RunTool({"lpstat", "-h", FServer, "-o"}, status);
        std::vector<TCupsJob> jobs;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            const std::string name = line.substr(0, line.find(' '));
            const size_t dash = name.rfind('-');
            if (dash == std::string::npos) continue;
            TCupsJob job;
            job.Queue = name.substr(0, dash);
            job.ID = std::atoi(name.c_str() + dash + 1);
            char file[32];
            std::snprintf(file, sizeof file, "d%05d-001", job.ID);
            job.Document = (FDir / "spool" / file).string();
            jobs.push_back(job);
        }
        return jobs;
    }

private:
    TTestCups() {
        FDir = std::filesystem::temp_directory_path() / ("pmr-cups-" + std::to_string(::getpid()));
        int status = 0;
        std::string out = kvtest::RunTool({kvtest::SourcePath("tests/cupsd-test.sh"), "start", FDir.string()}, status);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        if (status != 0 || out.empty()) {
            FError = status == 2 ? "cupsd or printer-driver-cups-pdf is not installed"
                                 : "the test's cupsd did not start (see its messages above)";
            return;
        }
        FServer = out;
        ::setenv("CUPS_SERVER", FServer.c_str(), 1);
    }
    ~TTestCups() {
        int status = 0;
        kvtest::RunTool({kvtest::SourcePath("tests/cupsd-test.sh"), "stop", FDir.string()}, status);
    }

    std::filesystem::path FDir;
    std::string FServer;
    std::string FError;
};

} // namespace pmrtest

// Skips the test with the reason when the test's cupsd is not there.
#define PMR_REQUIRE_CUPS()                                                                                             \
    do {                                                                                                               \
        if (!pmrtest::TTestCups::Instance().Running())                                                                 \
            GTEST_SKIP() << "no CUPS server for the test: " << pmrtest::TTestCups::Instance().Error();                 \
    } while (0)
