#pragma once

// Running commands and programs, their output, opening files with their program.
//
// Every routine here starts its program through osProcess (posix_spawn of an
// argument vector): a command-line text is split into arguments by
// prmGetParamStr's rules and never handed to a shell, so nothing in it (";",
// "|", "$(...)", quotes) can change what runs. Output of a child is read as
// UTF-8, the encoding of Linux programs, and never split inside a character.
//
// Exit codes: a program's exit status (0..255); a program ended by a signal
// gives 128 + the signal, as shells report it; a program that could not be
// started gives ProcessStartFailed, which no exit can give.

#include "platform/os/osProcess.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace prmUtils {

// What RunCommand and ExecuteTo give for a program that could not be started.
inline constexpr Cardinal ProcessStartFailed = 0xFFFFFFFFu;

// The window show states that callers pass; a started program on Linux shows
// its own windows, so RunCommand accepts and ignores them.
inline constexpr Word SW_HIDE = 0;
inline constexpr Word SW_SHOWNORMAL = 1;

// A handler of a child's standard output, one call per piece read.
using TOnStdOut = std::function<void(const std::string& text)>;

// Reads the next parameter of a command-line text from position (a byte offset
// into text; a NUL ends the text) into parameter, and returns the position
// after it (after its closing quote). Blanks and control characters separate
// parameters; a double quote opens a stretch, up to the next double quote or
// the end, in which blanks belong to the parameter; the quotes are not part of
// it; a pair of double quotes where a parameter would begin is skipped. At the
// end of the text the parameter is empty and the position stays.
[[nodiscard]] size_t prmGetParamStr(const std::string& text, size_t position, std::string& parameter);

// Every parameter of a command-line text, by prmGetParamStr.
std::vector<std::string> SplitCommandLine(const std::string& text);

// Starts the program of the command line (its standard streams are this
// process's). With wait, waits for it and gives its exit code; without, gives 0
// once it has started (it is reaped in the background). ProcessStartFailed when
// it could not be started. showMode is accepted for callers and not used.
[[nodiscard]] Cardinal RunCommand(const std::string& commandLine, bool wait = true, Word showMode = SW_SHOWNORMAL);

// Runs the command line (split into arguments, no shell) in workingFolder (this
// process's when empty) with this process's standard input, and hands what it
// writes to standard output and error, merged, to output: pieces of at most 512
// bytes read, each cut at its first NUL, decoded as UTF-8 without splitting a
// character (a piece is not a line). True when the program exits with 0; false
// when it fails or could not be started (then output is never called).
[[nodiscard]] bool GetCMDOutput(const std::string& command, const TOnStdOut& output,
                                const std::string& workingFolder = "");
// The same for a program given as an argument vector, with environment
// variables set for it (a password for a PostgreSQL tool goes as PGPASSWORD,
// never as an argument).
[[nodiscard]] bool GetCMDOutput(const std::vector<std::string>& args, const TOnStdOut& output,
                                const std::string& workingFolder,
                                const std::vector<std::pair<std::string, std::string>>& environment = {});

// Runs the command line with no standard input and its standard output read by
// a TPipeReadStdThread, which hands each piece to handler on the main thread;
// standard error is discarded, so however much the program writes there it
// never blocks. Waits for the program (on the main thread the wait runs the
// main thread's queued calls) and gives its exit code; ProcessStartFailed, with
// no call of handler, when it could not be started. An exception raised by
// handler stops the reading and leaves here once the program has ended.
[[nodiscard]] Cardinal ExecuteTo(const std::string& commandLine, const TOnStdOut& handler);

// Opens the file (or address) with the desktop's program for it, by xdg-open,
// in the file's own folder, without waiting. xdg-open passes nothing beyond the
// file to that program, so parameters are not used. Reports nothing.
void ShellFile(const std::string& file, const std::string& parameters = "");

} // namespace prmUtils

// Reads a pipe on a thread of its own and hands each piece read (up to 1025
// bytes, cut at its first NUL, decoded as UTF-8 without splitting a character)
// to OnStdOut on the main thread, waiting until it ran. Starts at once when
// made by rtl::New<TPipeReadStdThread>(pipe, handler); ends when the pipe ends
// (every writer closed it), a read fails, or it is terminated (also while it
// waits for the pipe, so freeing it never waits for a writer). Its creator
// frees it; the pipe stays the creator's.
class TPipeReadStdThread : public TThread {
public:
    TPipeReadStdThread(int pipe, prmUtils::TOnStdOut onStdOut);
    ~TPipeReadStdThread() override;

    std::string ClassName() const override { return "TPipeReadStdThread"; }

    static constexpr size_t BufferSize = 1025;

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    void DoStdOut();
    void DoStdOutRest();

    int HPipe;
    prmUtils::TOnStdOut OnStdOut;
    char Buffer[BufferSize];
    Cardinal Count = 0;
    std::string FPending; // an unfinished character at the end of the last piece
    int FWake = -1;       // an eventfd that Terminate() signals
};
