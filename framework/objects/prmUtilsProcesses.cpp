#include "framework/objects/prmUtilsProcesses.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlUnicode.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// --- output pieces as UTF-8 text
//
// A child's output arrives in pieces cut anywhere, also inside a character. The
// bytes of an unfinished character at the end of a piece wait in pending for
// the next one; a piece ends at its first NUL, and what follows the NUL in that
// piece is dropped (with any unfinished character before it).

// The bytes of an unfinished character at the end of bytes (0 when it ends with
// a whole character or with bytes that start none).
size_t UnfinishedTail(std::string_view bytes) {
    const size_t limit = std::min<size_t>(bytes.size(), 3);
    for (size_t back = 1; back <= limit; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte: look further back
        size_t length = 1;
        if (byte >= 0xC2 && byte <= 0xDF)
            length = 2;
        else if (byte >= 0xE0 && byte <= 0xEF)
            length = 3;
        else if (byte >= 0xF0 && byte <= 0xF4)
            length = 4;
        return length > back ? back : 0;
    }
    return 0;
}

// The text of pending + bytes up to the first NUL of bytes.
std::string TakePiece(std::string& pending, std::string_view bytes) {
    const size_t nul = bytes.find('\0');
    std::string piece = std::move(pending);
    pending.clear();
    piece.append(bytes.substr(0, nul));
    if (nul == std::string_view::npos) {
        const size_t tail = UnfinishedTail(piece);
        pending = piece.substr(piece.size() - tail);
        piece.resize(piece.size() - tail);
    }
    return rtl::ValidUtf8(piece);
}

// What is left when the output has ended (an unfinished character shows as U+FFFD).
std::string TakeRest(std::string& pending) {
    std::string rest = rtl::ValidUtf8(pending);
    pending.clear();
    return rest;
}

// How a started program ended, as RunCommand and ExecuteTo give it.
Cardinal ExitCodeOf(const osProcess::TResult& result) {
    switch (result.End) {
    case osProcess::TEnd::StartFailed:
        return prmUtils::ProcessStartFailed;
    case osProcess::TEnd::Signalled:
        return 128 + static_cast<Cardinal>(result.Signal);
    default:
        return static_cast<Cardinal>(result.ExitCode);
    }
}

bool IsQuote(char c) {
    return c == '"';
}
// Blanks and control characters (1..32) separate parameters.
bool IsSeparator(char c) {
    return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

// Reads the merged output of a started child in pieces of at most 512 bytes.
void ReadCMDOutput(osProcess::TChild& child, const prmUtils::TOnStdOut& output) {
    constexpr size_t PieceSize = 512;
    char buffer[PieceSize];
    std::string pending;
    for (;;) {
        // Room for the bytes of an unfinished character kept from the last piece.
        const ssize_t count = ::read(child.StdOutFd(), buffer, PieceSize - pending.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        const std::string text = TakePiece(pending, std::string_view(buffer, static_cast<size_t>(count)));
        if (output && !text.empty()) output(text);
    }
    const std::string rest = TakeRest(pending);
    if (output && !rest.empty()) output(rest);
    child.CloseStdOut();
}

} // namespace

namespace prmUtils {

size_t prmGetParamStr(const std::string& text, size_t position, std::string& parameter) {
    const size_t end = std::min(text.find('\0'), text.size());
    size_t p = std::min(position, end);
    auto at = [&](size_t i) { return i < end ? text[i] : '\0'; };
    for (;;) {
        while (IsSeparator(at(p)))
            ++p;
        if (IsQuote(at(p)) && IsQuote(at(p + 1)))
            p += 2;
        else
            break;
    }
    parameter.clear();
    while (p < end && !IsSeparator(at(p))) {
        if (IsQuote(at(p))) {
            ++p;
            while (p < end && !IsQuote(at(p)))
                parameter += text[p++];
            if (p < end) ++p; // the closing quote
        } else {
            parameter += text[p++];
        }
    }
    return p;
}

std::vector<std::string> SplitCommandLine(const std::string& text) {
    std::vector<std::string> args;
    std::string parameter;
    for (size_t position = 0;;) {
        const size_t next = prmGetParamStr(text, position, parameter);
        // Empty only at the end of the text (after blanks or a lone quote).
        if (!parameter.empty()) args.push_back(parameter);
        if (next == position) return args;
        position = next;
    }
}

Cardinal RunCommand(const std::string& commandLine, bool wait, Word /*showMode*/) {
    osProcess::TCommand command;
    command.Args = SplitCommandLine(commandLine);
    command.InheritStdIn = true;
    command.StdOut = osProcess::TOutput::Inherit;
    command.StdErr = osProcess::TOutput::Inherit;
    if (!wait) return osProcess::StartDetached(command).Started() ? 0 : ProcessStartFailed;
    return ExitCodeOf(osProcess::Run(command));
}

bool GetCMDOutput(const std::string& command, const TOnStdOut& output, const std::string& workingFolder) {
    return GetCMDOutput(SplitCommandLine(command), output, workingFolder);
}

bool GetCMDOutput(const std::vector<std::string>& args, const TOnStdOut& output, const std::string& workingFolder,
                  const std::vector<std::pair<std::string, std::string>>& environment) {
    osProcess::TCommand command;
    command.Args = args;
    command.Environment = environment;
    command.WorkingFolder = workingFolder;
    command.InheritStdIn = true;
    command.StdOut = osProcess::TOutput::Capture;
    command.StdErr = osProcess::TOutput::ToStdOut;
    osProcess::TChild child;
    if (!child.Start(command)) return false;
    ReadCMDOutput(child, output); // on an exception ~TChild ends the child
    return child.Wait().Succeeded();
}

Cardinal ExecuteTo(const std::string& commandLine, const TOnStdOut& handler) {
    osProcess::TCommand command;
    command.Args = SplitCommandLine(commandLine);
    command.StdOut = osProcess::TOutput::Capture;
    command.StdErr = osProcess::TOutput::Discard;
    osProcess::TChild child;
    if (!child.Start(command)) return ProcessStartFailed;
    std::exception_ptr handlerError;
    {
        auto reader = rtl::New<TPipeReadStdThread>(child.StdOutFd(), handler);
        reader->WaitFor();
        handlerError = reader->FatalException();
    }
    // A reader stopped by its handler reads no more: a child that still writes
    // then ends on the closed pipe instead of waiting on a full one.
    child.CloseStdOut();
    const osProcess::TResult result = child.Wait();
    if (handlerError) std::rethrow_exception(handlerError);
    return ExitCodeOf(result);
}

void ShellFile(const std::string& file, const std::string& /*parameters*/) {
    const bool address = file.find("://") != std::string::npos;
    osProcess::TCommand command;
    command.Args = {"xdg-open", address ? file : kvUtils::CorrectPath(file)};
    if (!address) {
        const std::filesystem::path folder = std::filesystem::path(command.Args[1]).parent_path();
        std::error_code error;
        if (!folder.empty() && std::filesystem::is_directory(folder, error)) command.WorkingFolder = folder.string();
    }
    command.StdOut = osProcess::TOutput::Discard;
    command.StdErr = osProcess::TOutput::Discard;
    (void)osProcess::StartDetached(command); // ShellFile reports nothing
}

} // namespace prmUtils

TPipeReadStdThread::TPipeReadStdThread(int pipe, prmUtils::TOnStdOut onStdOut)
    : TThread(false), HPipe(pipe), OnStdOut(std::move(onStdOut)), FWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (FWake < 0) rtl::RaiseCannot<EThread>("create the wake-up event of", "TPipeReadStdThread");
}

TPipeReadStdThread::~TPipeReadStdThread() {
    TerminateAndWait();
    ::close(FWake);
}

void TPipeReadStdThread::TerminatedSet() {
    const uint64_t one = 1;
    (void)!::write(FWake, &one, sizeof one);
}

void TPipeReadStdThread::Execute() {
    while (!Terminated()) {
        pollfd fds[2] = {{HPipe, POLLIN, 0}, {FWake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break; // terminated
        // Room for the bytes of an unfinished character kept from the last piece.
        const ssize_t count = ::read(HPipe, Buffer, BufferSize - FPending.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        Count = static_cast<Cardinal>(count);
        Synchronize([this] { DoStdOut(); });
    }
    if (!FPending.empty()) Synchronize([this] { DoStdOutRest(); });
}

void TPipeReadStdThread::DoStdOut() {
    const std::string text = TakePiece(FPending, std::string_view(Buffer, Count));
    if (OnStdOut && !text.empty()) OnStdOut(text);
}

void TPipeReadStdThread::DoStdOutRest() {
    const std::string rest = TakeRest(FPending);
    if (OnStdOut && !rest.empty()) OnStdOut(rest);
}
