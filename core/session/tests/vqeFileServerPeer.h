#pragma once

// Toolhost's file server as the attachment store's loopback peer, and the
// bytes the store's tests and benchmark move (header only).

#include "core/users/vqFilesClient.h"

#include "platform/os/osProcess.h"

#include "testing/kvRunTool.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vqetest {

namespace fs = std::filesystem;

inline std::string FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    (void)::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    (void)::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return std::to_string(ntohs(address.sin_port));
}

// Toolhost as a new user runs it (a fresh HOME, a free loopback port), with
// an API key of its administrator made at its console (all rights). It ends
// when its standard input closes.
class TFileServerPeer {
public:
    explicit TFileServerPeer(const fs::path& vHome) : FHome(vHome), Port(FreePort()) {
        osProcess::TCommand command;
        command.Args = {"env", "HOME=" + vHome.string(), TOOLHOST_PROGRAM, "port=" + Port, "-start"};
        command.WorkingFolder = vHome.string();
        command.PipeStdIn = true;
        command.StdOut = osProcess::TOutput::Discard;
        command.StdErr = osProcess::TOutput::Discard;
        if (!FChild.Start(command)) throw std::runtime_error("toolhost did not start");
        for (int i = 0; i < 200 && Curl({URL() + "/fs/auth"}).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Key = MakeKey("all");
    }
    // A new API key of the administrator with these rights ("upload",
    // "delete", "overwrite", "all" or "" to read only).
    std::string MakeKey(const std::string& vRights) const {
        std::vector<std::string> args{
            "env",          "-C",      FHome.string(), "HOME=" + FHome.string(), TOOLHOST_PROGRAM, "-silent",
            "port=" + Port, "MakeKey", "admin"};
        if (!vRights.empty()) args.push_back(vRights);
        args.push_back("attachments");
        const std::string made = kvtest::RunTool(args);
        const size_t start = made.find("vq_");
        if (start == std::string::npos) throw std::runtime_error("no API key: " + made);
        return made.substr(start, made.find('\n', start) - start);
    }
    // The names of the files of vFolder as the server lists them, sorted;
    // "?" and the reason when it cannot list them.
    std::vector<std::string> Listed(const std::string& vFolder) const {
        TvqFilesClient client(URL() + "/fs", Key);
        client.SetFolder(vFolder);
        TvqFileInfos files;
        if (!client.List(files)) return {"?" + client.LastError()};
        std::vector<std::string> names;
        for (const TvqFileInfo& file : files)
            names.push_back(file.Name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The bytes of a file of vFolder read back through the API; "?" and the
    // reason when it cannot be read.
    std::string Read(const std::string& vFolder, const std::string& vName) const {
        TvqFilesClient client(URL() + "/fs", Key);
        client.SetFolder(vFolder);
        TMemoryStream bytes;
        if (!client.DownloadStream(vName, bytes).IsSuccess()) return "?" + client.LastError();
        return std::string(static_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
    }
    ~TFileServerPeer() {
        FChild.CloseStdIn();
        if (!FChild.WaitFor(20000)) FChild.Kill(SIGKILL);
    }
    std::string URL() const { return "http://127.0.0.1:" + Port; }
    static std::string Curl(std::vector<std::string> vArgs) {
        vArgs.insert(vArgs.begin(), {"curl", "-s", "--max-time", "20"});
        return kvtest::RunTool(vArgs);
    }
    // The name of the folder the server keeps a file in; "" when it has no such file.
    std::string FolderOf(const std::string& vName) const { return PathOf(vName).parent_path().filename().string(); }
    // Where the server keeps a file; empty when it has no such file.
    fs::path PathOf(const std::string& vName) const {
        for (const auto& entry : fs::recursive_directory_iterator(FHome))
            if (entry.is_regular_file() && entry.path().filename() == vName) return entry.path();
        return {};
    }
    // The server's process id.
    int Pid() const { return FChild.Pid(); }

private:
    fs::path FHome;

public:
    const std::string Port;
    std::string Key;

private:
    osProcess::TChild FChild;
};

// Bytes of a given length that differ from one position to the next.
inline std::string Bytes(size_t vLength) {
    std::string bytes(vLength, '\0');
    uint32_t state = 2463534242u;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

} // namespace vqetest
