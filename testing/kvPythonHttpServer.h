#pragma once

// python3's http.server serving a folder on a free loopback port, for as long
// as the object lives: the peer of the HTTP download tests. Given a PEM
// certificate and its key it speaks HTTPS (TLS by python's ssl module) and
// BaseURL begins with "https://".

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace kvtest {

class TPythonHttpServer {
public:
    explicit TPythonHttpServer(const std::string& folder) {
        Start({"-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
    }
    TPythonHttpServer(const std::string& folder, const std::string& certificate, const std::string& key)
        : FScheme("https") {
        Start({"-c", TlsScript(), folder, certificate, key});
    }
    ~TPythonHttpServer() {
        if (FPid != 0) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
        }
        ::close(FOutput);
    }
    TPythonHttpServer(const TPythonHttpServer&) = delete;
    TPythonHttpServer& operator=(const TPythonHttpServer&) = delete;

    bool Running() const { return FPort > 0; }
    std::string BaseURL() const { return FScheme + "://127.0.0.1:" + std::to_string(FPort); }

private:
    // The folder's server wrapped in TLS, printing the banner http.server prints.
    static std::string TlsScript() {
        return "import functools, http.server, ssl, sys\n"
               "folder, certificate, key = sys.argv[1:4]\n"
               "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)\n"
               "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
               "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
               "context.load_cert_chain(certificate, key)\n"
               "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
               "print('Serving HTTPS on 127.0.0.1 port %d (https://127.0.0.1:%d/) ...' % "
               "(server.server_address[1], server.server_address[1]), flush=True)\n"
               "server.serve_forever()\n";
    }
    void Start(std::vector<std::string> tail) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> args = {"python3", "-u"};
        args.insert(args.end(), tail.begin(), tail.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&FPid, "python3", &actions, nullptr, argv.data(), environ) != 0) FPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
        std::string banner;
        char c;
        while (FPid != 0 && banner.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1)
            banner += c;
        FOutput = out[0];
        const size_t at = banner.find(" port ");
        if (at != std::string::npos) FPort = std::stoi(banner.substr(at + 6));
    }

    std::string FScheme = "http";
    pid_t FPid = 0;
    int FOutput = -1;
    int FPort = 0;
};

} // namespace kvtest
