#include "framework/objects/prmUtilsProcesses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/rtlUnicode.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

namespace {

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Waits (bounded) for a file that a program started without waiting writes.
bool FileAppears(const std::string& path) {
    for (int i = 0; i < 3000 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every call of an output handler.
struct TPieces {
    std::vector<std::string> Items;
    std::string Joined() const {
        std::string all;
        for (const std::string& item : Items)
            all += item;
        return all;
    }
    prmUtils::TOnStdOut Handler() {
        return [this](const std::string& text) { Items.push_back(text); };
    }
};

} // namespace

TEST(prmUtilsProcesses, GetParamStrReadsParametersLikeTheCommandLine) {
    const std::string quoted = " \"C:\\Program Files\\x.exe\" a=1";
    std::string parameter;
    size_t position = prmUtils::prmGetParamStr(quoted, 0, parameter);
    EXPECT_EQ(parameter, "C:\\Program Files\\x.exe");
    EXPECT_EQ(position, 25u); // just after the closing quote
    position = prmUtils::prmGetParamStr(quoted, position, parameter);
    EXPECT_EQ(parameter, "a=1");
    EXPECT_EQ(position, quoted.size());
    // At the end: an empty parameter, and the position stays.
    EXPECT_EQ(prmUtils::prmGetParamStr(quoted, position, parameter), position);
    EXPECT_EQ(parameter, "");

    const struct {
        const char* name;
        std::string text;
        std::string parameter;
        size_t next;
    } cases[] = {
        {"two quotes first are skipped", "\"\"abc def", "abc", 5},
        {"skipped pairs and blanks alternate", " \"\" \"\"abc", "abc", 9},
        {"quotes inside a parameter join its pieces", "a\"b c\"d e", "ab cd", 7},
        {"an open quote runs to the end", "\"open to the end", "open to the end", 16},
        {"control characters separate", "\t\r\nx\ty", "x", 4},
        {"a NUL ends the text", std::string("ab\0cd", 5), "ab", 2},
        {"letters beyond ASCII", " \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 world",
         "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", 11},
        {"empty text", "", "", 0},
        {"only blanks", "   ", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string read = "stale";
        EXPECT_EQ(prmUtils::prmGetParamStr(c.text, 0, read), c.next);
        EXPECT_EQ(read, c.parameter);
    }
    EXPECT_EQ(prmUtils::SplitCommandLine(" pg_dump  -f \"/srv/my backups/a.sql\" \"\"\"\" db ; rm"),
              (std::vector<std::string>{"pg_dump", "-f", "/srv/my backups/a.sql", "db", ";", "rm"}));
}

TEST(prmUtilsProcesses, RunCommandGivesTheExitCodeAndAStartFailureApart) {
    EXPECT_EQ(prmUtils::RunCommand("/bin/sh -c \"exit 0\""), 0u);
    EXPECT_EQ(prmUtils::RunCommand("/bin/sh -c \"exit 3\"", true, prmUtils::SW_HIDE), 3u);
    EXPECT_EQ(prmUtils::RunCommand("/bin/sh -c \"kill -TERM $$\""), 128u + SIGTERM);
    EXPECT_EQ(prmUtils::RunCommand("/nonexistent/CashDrawer"), prmUtils::ProcessStartFailed);
    EXPECT_EQ(prmUtils::RunCommand(""), prmUtils::ProcessStartFailed);
    EXPECT_EQ(prmUtils::RunCommand("/nonexistent/CashDrawer", false), prmUtils::ProcessStartFailed);
    EXPECT_NE(prmUtils::ProcessStartFailed, 0u);
}

TEST(prmUtilsProcesses, RunCommandPassesParametersWithoutAShell) {
    kvtest::TempDir temp;
    // Without waiting: 0 once started, and the program runs on.
    EXPECT_EQ(prmUtils::RunCommand("touch \"" + temp.File("a b") + "\" " + temp.File("c;touch") + " " + temp.File("d"),
                                   false),
              0u);
    EXPECT_TRUE(FileAppears(temp.File("d")));
    EXPECT_TRUE(std::filesystem::exists(temp.File("a b")));
    EXPECT_TRUE(std::filesystem::exists(temp.File("c;touch")));
}

TEST(prmUtilsProcesses, GetCMDOutputMergesBothStreamsAndTellsTheExitCode) {
    kvtest::TempDir temp;
    TPieces pieces;
    EXPECT_TRUE(prmUtils::GetCMDOutput("/bin/sh -c \"echo out; echo err >&2; pwd -P\"", pieces.Handler(),
                                       temp.Path().string()));
    EXPECT_EQ(pieces.Joined(), "out\nerr\n" + std::filesystem::canonical(temp.Path()).string() + "\n");

    TPieces failing;
    EXPECT_FALSE(prmUtils::GetCMDOutput("/bin/sh -c \"echo partial; exit 2\"", failing.Handler()));
    EXPECT_EQ(failing.Joined(), "partial\n");

    TPieces never;
    EXPECT_FALSE(prmUtils::GetCMDOutput("/nonexistent/pg_dump --help", never.Handler()));
    EXPECT_FALSE(prmUtils::GetCMDOutput("echo x", never.Handler(), temp.File("missing folder")));
    EXPECT_TRUE(never.Items.empty());
    EXPECT_TRUE(prmUtils::GetCMDOutput("true", nullptr)); // no procedure: output dropped
}

TEST(prmUtilsProcesses, GetCMDOutputTextIsNeverSplitInsideACharacter) {
    kvtest::TempDir temp;
    // 9-byte groups of 2-, 3- and 4-byte characters after one ASCII byte: 512-byte
    // reads end inside characters again and again.
    std::string text = "a";
    for (int i = 0; i < 2000; ++i)
        text += "\xd8\xa8\xe2\x82\xac\xf0\x9f\x98\x80";
    WriteFile(temp.File("utf8.txt"), text);
    TPieces pieces;
    EXPECT_TRUE(prmUtils::GetCMDOutput("cat utf8.txt", pieces.Handler(), temp.Path().string()));
    EXPECT_EQ(pieces.Joined(), text);
    EXPECT_GE(pieces.Items.size(), text.size() / 512);
    for (const std::string& piece : pieces.Items) {
        EXPECT_LE(piece.size(), 512u);
        EXPECT_TRUE(rtl::IsValidUtf8(piece));
    }
}

TEST(prmUtilsProcesses, GetCMDOutputCutsAPieceAtItsNul) {
    kvtest::TempDir temp;
    // One write of 1024 bytes: the first 512-byte piece holds the NUL, the second does not.
    std::string output = std::string("abc\0def", 7);
    output += std::string(512 - output.size(), 'x') + std::string(512, 'y');
    WriteFile(temp.File("nul.bin"), output);
    TPieces pieces;
    EXPECT_TRUE(prmUtils::GetCMDOutput("cat nul.bin", pieces.Handler(), temp.Path().string()));
    EXPECT_EQ(pieces.Joined(), "abc" + std::string(512, 'y'));

    // An unfinished character at the very end shows as U+FFFD.
    WriteFile(temp.File("cut.bin"), "ok\xe2\x82");
    TPieces cut;
    EXPECT_TRUE(prmUtils::GetCMDOutput("cat cut.bin", cut.Handler(), temp.Path().string()));
    EXPECT_EQ(cut.Joined(), "ok\xef\xbf\xbd");
}

TEST(prmUtilsProcesses, GetCMDOutputTakesAMebibyteOfErrorOutput) {
    size_t received = 0;
    EXPECT_TRUE(prmUtils::GetCMDOutput("/bin/sh -c \"head -c 1048576 /dev/zero | tr '\\000' e >&2\"",
                                       [&](const std::string& text) { received += text.size(); }));
    EXPECT_EQ(received, 1048576u);
}

TEST(prmUtilsProcesses, GetCMDOutputSetsEnvironmentForAnArgumentVector) {
    TPieces pieces;
    EXPECT_TRUE(prmUtils::GetCMDOutput({"/bin/sh", "-c", "printf %s \"$PGPASSWORD\""}, pieces.Handler(), "",
                                       {{"PGPASSWORD", "pa ss;word"}}));
    EXPECT_EQ(pieces.Joined(), "pa ss;word");
}

TEST(prmUtilsProcesses, ExecuteToHandsEachPieceToTheMainThread) {
    ASSERT_TRUE(rtl::IsMainThread());
    kvtest::TempDir temp;
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += "line \xd9\x85" + std::to_string(i) + "\n";
    WriteFile(temp.File("out.txt"), text);
    TPieces pieces;
    bool allOnMain = true;
    const Cardinal code = prmUtils::ExecuteTo("cat " + temp.File("out.txt"), [&](const std::string& piece) {
        allOnMain = allOnMain && rtl::IsMainThread();
        pieces.Items.push_back(piece);
    });
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(pieces.Joined(), text);
    EXPECT_GE(pieces.Items.size(), text.size() / TPipeReadStdThread::BufferSize);
    for (const std::string& piece : pieces.Items) {
        EXPECT_LE(piece.size(), TPipeReadStdThread::BufferSize);
        EXPECT_TRUE(rtl::IsValidUtf8(piece));
    }
}

TEST(prmUtilsProcesses, ExecuteToServesTheMainThreadQueueWhileItWaits) {
    kvtest::TempDir temp;
    const std::string marker = temp.File("marker");
    // The program waits for a file that only a call queued for the main thread
    // creates; it gives up (exit 1) after a long while.
    const std::string command = "/bin/sh -c \"echo ready; i=0; while [ ! -e '" + marker +
                                "' ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done; [ -e '" + marker +
                                "' ] && echo seen\"";
    TPieces pieces;
    const Cardinal code = prmUtils::ExecuteTo(command, [&](const std::string& piece) {
        pieces.Items.push_back(piece);
        if (pieces.Items.size() == 1) TThread::Queue([marker] { std::ofstream{marker}; });
    });
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(pieces.Joined(), "ready\nseen\n");
}

TEST(prmUtilsProcesses, ExecuteToTellsAStartFailureApartFromSuccess) {
    bool called = false;
    const Cardinal code = prmUtils::ExecuteTo("/nonexistent/builder --all", [&](const std::string&) { called = true; });
    EXPECT_EQ(code, prmUtils::ProcessStartFailed);
    EXPECT_NE(code, 0u);
    EXPECT_FALSE(called);
    EXPECT_EQ(prmUtils::ExecuteTo("/bin/sh -c \"exit 4\"", nullptr), 4u);
}

TEST(prmUtilsProcesses, ExecuteToIsNotBlockedByErrorOutput) {
    TPieces pieces;
    EXPECT_EQ(prmUtils::ExecuteTo("/bin/sh -c \"head -c 1048576 /dev/zero >&2; echo ok\"", pieces.Handler()), 0u);
    EXPECT_EQ(pieces.Joined(), "ok\n");
}

TEST(prmUtilsProcesses, ExecuteToRaisesWhatTheHandlerRaised) {
    // The program writes on; once the reader has stopped it ends on the closed pipe.
    EXPECT_THROW((void)prmUtils::ExecuteTo("/bin/sh -c \"echo first; exec cat /dev/zero\"",
                                           [](const std::string&) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
}

TEST(prmUtilsProcesses, ShellFileOpensByXdgOpenInTheFilesFolder) {
    kvtest::TempDir temp;
    std::filesystem::create_directories(temp.File("bin"));
    std::filesystem::create_directories(temp.File("docs"));
    const std::string fake = temp.File("bin/xdg-open");
    // The fake records its folder and arguments, then renames its record into place.
    WriteFile(fake, "#!/bin/sh\n{ pwd -P; printf '[%s]\\n' \"$@\"; } > \"$KV_FAKE_OPEN.tmp\"\n"
                    "mv \"$KV_FAKE_OPEN.tmp\" \"$KV_FAKE_OPEN\"\n");
    ::chmod(fake.c_str(), 0755);
    kvtest::ScopedEnvironment path("PATH", temp.File("bin") + ":" + std::getenv("PATH"));
    const std::string docs = std::filesystem::canonical(temp.File("docs")).string();
    const struct {
        const char* name;
        std::string target;
        std::string folder;
        std::string argument;
    } cases[] = {
        {"file", docs + "/report 1; rm.pdf", docs, docs + "/report 1; rm.pdf"},
        {"backslashes", docs + "\\r.pdf", docs, docs + "/r.pdf"},
        {"address", "https://example.com/a?b=1&c", std::filesystem::current_path().string(),
         "https://example.com/a?b=1&c"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = temp.File("record" + std::to_string(++run));
        kvtest::ScopedEnvironment out("KV_FAKE_OPEN", record);
        prmUtils::ShellFile(c.target, "--ignored");
        ASSERT_TRUE(FileAppears(record));
        EXPECT_EQ(ReadFile(record), c.folder + "\n[" + c.argument + "]\n");
    }
    // A desktop without xdg-open: nothing is reported.
    kvtest::ScopedEnvironment empty("PATH", temp.File("docs"));
    EXPECT_NO_THROW(prmUtils::ShellFile(docs + "/x.pdf"));
}

TEST(prmUtilsProcesses, PipeReaderKeepsCharactersWholeAcrossReads) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    TPieces pieces;
    auto reader = rtl::New<TPipeReadStdThread>(ends[0], pieces.Handler());
    // One character in two writes; the pause makes the reader likely to see the
    // first byte alone, and the text must come out whole either way.
    const std::string text = "x\xd8\xa8y";
    ASSERT_EQ(::write(ends[1], text.data(), 2), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(ends[1], text.data() + 2, 2), 2);
    EXPECT_TRUE(rtl::ProcessPendingUntil([&] { return pieces.Joined() == text; }, 30000));
    for (const std::string& piece : pieces.Items)
        EXPECT_TRUE(rtl::IsValidUtf8(piece));
    // Freed while the pipe is still open: terminating wakes the waiting reader.
    reader.reset();
    ::close(ends[0]);
    ::close(ends[1]);
}
