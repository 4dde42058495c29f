#pragma once

// The recording HTTP(S) peer of the web tests (tests/prmWebPeer.py under
// python3): started per test, stopped by its process id.

#include "base/commons/kvDON.h"
#include "testing/kvSourceFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <sys/wait.h>

namespace prmwebtest {

class TWebPeer {
public:
    // Script: the peer's path from the test program's source folder; with a certificate and
    // key the peer speaks TLS.
    explicit TWebPeer(const std::string& Script, const std::string& Cert = "", const std::string& Key = "") {
        std::string command = "exec /usr/bin/python3 " + kvtest::SourcePath(Script);
        if (!Cert.empty()) command += " " + Cert + " " + Key;
        FPipe = popen(command.c_str(), "r");
        if (!FPipe) return;
        const std::string first = ReadLine();
        if (std::sscanf(first.c_str(), "%d %d", &FPort, &FPid) != 2) FPort = 0;
    }
    ~TWebPeer() {
        if (FPid > 0) kill(FPid, SIGTERM);
        if (FPipe) pclose(FPipe);
    }
    bool Started() const { return FPort > 0; }
    std::string Port() const { return std::to_string(FPort); }
    // The next request the peer recorded.
    std::unique_ptr<TDON_Value> NextRequest() {
        const std::string line = ReadLine();
        if (line.empty()) return nullptr;
        return kvDON::JsonParseValueString(line, {});
    }
    static std::string Header(const TDON_Value* Request, const std::string& Name) {
        const auto* headers = dynamic_cast<const TDON_Array*>(TDON_Value::Values(Request, "headers"));
        for (Int64 i = 0; headers && i < headers->Count(); ++i) {
            const auto* pair = dynamic_cast<const TDON_Array*>(headers->Item(i));
            if (!pair || pair->Count() != 2) continue;
            if (rtl::SameText(pair->Item(0)->ToString(), Name)) return pair->Item(1)->ToString();
        }
        return "";
    }

private:
    std::string ReadLine() {
        std::string line;
        for (int c; (c = std::fgetc(FPipe)) != EOF && c != '\n';) line += static_cast<char>(c);
        return line;
    }
    FILE* FPipe = nullptr;
    int FPort = 0;
    int FPid = 0;
};

} // namespace prmwebtest
