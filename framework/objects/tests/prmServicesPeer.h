#pragma once

// A TLS recording peer for the outside-service tests (tests/prmServicesPeer.py
// under python3, certificate chain from kvTlsTesting) and a log sink that
// keeps every line the framework logger delivers.

#include "framework/objects/prmClasses.h"
#include "framework/objects/tests/prmWebPeer.h"

#include "base/net/kvOpenSSL.h"
#include "base/net/tests/kvTlsTesting.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace prmwebtest {

// Answers: path prefix -> (status, body). Folder: the way from the test program's source folder to
// framework/objects/tests ("tests/" or "../objects/tests/").
class TServicesPeer {
public:
    bool Start(const std::map<std::string, std::pair<int, std::string>>& Answers, const std::string& Folder,
               std::string& Why) {
        if (access("/usr/bin/python3", X_OK) != 0) return Why = "python3 is not installed", false;
        if (!kvtest::HaveTool("openssl")) return Why = "openssl is not installed", false;
        {
            std::ofstream file(FDir.File("answers.json"));
            file << "{";
            bool first = true;
            for (const auto& [prefix, answer] : Answers) {
                file << (first ? "" : ",") << "\"" << kvUtils::EscapeJSONString(prefix) << "\": [" << answer.first
                     << ", \"" << kvUtils::EscapeJSONString(answer.second) << "\"]";
                first = false;
            }
            file << "}";
        }
        FChain = kvtest::MakeChain(FDir);
        FPeer = std::make_unique<TWebPeer>(Folder + "prmServicesPeer.py " + FDir.File("answers.json"), FChain.Leaf.Cert,
                                           FChain.Leaf.Key);
        // A missing tool skips a test; a peer that does not start fails it.
        if (!FPeer->Started()) throw std::runtime_error("the recording peer did not start");
        FTrusted = std::make_unique<TContext>(&TTLS_SSLClientMethod::Create, TContextOptions{});
        FTrusted->SetVerifyFile(FChain.CA.Cert);
        return true;
    }
    std::string URL() const { return "https://127.0.0.1:" + FPeer->Port(); }
    TContext* Context() const { return FTrusted.get(); }
    TWebPeer& Peer() { return *FPeer; }

private:
    kvtest::TempDir FDir;
    kvtest::ChainFiles FChain;
    std::unique_ptr<TWebPeer> FPeer;
    std::unique_ptr<TContext> FTrusted;
};

// Keeps the lines of the framework logger while it is installed.
class TLogLines : public ILogger {
public:
    void LogWrite(const std::string& S, Integer) override { Add(S); }
    void LogWriteLn(const std::string& S, Integer) override { Add(S); }
    std::vector<std::string> Lines() {
        while (rtl::ProcessPending(0)) {
        }
        std::lock_guard lock(FMutex);
        return FLines;
    }
    bool Holds(const std::string& Part) {
        for (const std::string& line : Lines())
            if (line.find(Part) != std::string::npos) return true;
        return false;
    }

private:
    void Add(const std::string& S) {
        std::lock_guard lock(FMutex);
        FLines.push_back(S);
    }
    std::mutex FMutex;
    std::vector<std::string> FLines;
};

// Installs a TLogLines for the scope of a test.
class TScopedLog {
public:
    TScopedLog() : FLines(std::make_shared<TLogLines>()) { prmClasses::Log()->SetLogger(FLines); }
    ~TScopedLog() {
        while (rtl::ProcessPending(0)) {
        }
        prmClasses::Log()->SetLogger(nullptr);
    }
    TLogLines& operator*() { return *FLines; }
    TLogLines* operator->() { return FLines.get(); }

private:
    std::shared_ptr<TLogLines> FLines;
};

} // namespace prmwebtest
