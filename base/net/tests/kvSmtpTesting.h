#pragma once

// The SMTP peer of the mail tests: smtp_peer.py (python3-aiosmtpd) on a free
// loopback port while the object lives, recording what it is told as JSON
// lines, and a certificate for 127.0.0.1 and localhost that the client's
// OpenSSL may take as its only authority. Used by the SMTP client's tests,
// the utility service's mail task and the agenda's mail stand-in; each passes
// the script's path from its own source folder:
//
//   kvtest::SmtpPeer peer(kvtest::SourcePath("tests/smtp_peer.py"), record, {"--auth"});
//   client.Port = peer.Port;

#include "platform/os/osProcess.h"

#include "testing/kvRunTool.h"

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtest {

class SmtpPeer {
public:
    // Options as smtp_peer.py takes them ("--tls CERT KEY", "--implicit",
    // "--auth", "--cram", "--refuse-data", "--login NAME", "--password TEXT").
    SmtpPeer(const std::string& Script, const std::filesystem::path& Record, const std::vector<std::string>& Options)
        : FRecord(Record) {
        osProcess::TCommand command;
        command.Args = {"/usr/bin/python3", Script, Record.string()};
        command.Args.insert(command.Args.end(), Options.begin(), Options.end());
        command.PipeStdIn = true;
        command.StdErr = osProcess::TOutput::Discard;
        if (!FChild.Start(command)) throw std::runtime_error("the SMTP peer did not start");
        char c = 0;
        pollfd waiting{FChild.StdOutFd(), POLLIN, 0};
        while (poll(&waiting, 1, 20000) > 0 && read(FChild.StdOutFd(), &c, 1) == 1 && c != '\n')
            Port += c;
    }
    ~SmtpPeer() {
        FChild.CloseStdIn();
        FChild.CloseStdOut();
        (void)FChild.WaitFor(10000);
    }
    SmtpPeer(const SmtpPeer&) = delete;
    SmtpPeer& operator=(const SmtpPeer&) = delete;

    // What the peer recorded so far, one JSON object a line.
    std::string Recorded() const {
        std::ifstream in(FRecord);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string Port;

private:
    std::filesystem::path FRecord;
    osProcess::TChild FChild;
};

// Writes cert.pem and key.pem for localhost and 127.0.0.1 into Folder and
// answers the peer's options "--tls CERT KEY"; with Trust the process's
// OpenSSL takes the certificate as its only authority (SSL_CERT_FILE, which
// the caller unsets again).
inline std::vector<std::string> SmtpCertificate(const std::filesystem::path& Folder, bool Trust) {
    const std::string cert = (Folder / "cert.pem").string(), key = (Folder / "key.pem").string();
    int status = 0;
    RunTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
             "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"},
            status);
    if (status != 0) throw std::runtime_error("openssl could not make the SMTP peer's certificate");
    if (Trust) setenv("SSL_CERT_FILE", cert.c_str(), 1);
    return {"--tls", cert, key};
}

} // namespace kvtest
